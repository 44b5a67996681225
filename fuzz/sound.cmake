# The sound decoders through a decoder list; one target per format (ogg
# first: where the targets share one replay program, it is fuzz_sound_ogg).
# Both may open Ogg files: they carry the one leak of libvorbisfile's own
# (see cmake/SanitizerDefaults.cpp).
foreach(format ogg wav)
  engine_fuzzer(sound_${format} VORBISFILE SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundFuzzer.cpp DEPS engine::sound)
endforeach()

if(NOT ENGINE_FUZZ)
  add_executable(make_sound_seeds EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakeSoundSeeds.cpp)
  target_link_libraries(make_sound_seeds PRIVATE engine::sound ogg)
  engine_sanitizer_defaults(make_sound_seeds)
endif()
