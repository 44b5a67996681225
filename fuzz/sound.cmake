# The sound decoders through a decoder list; one target per format.
foreach(format wav ogg)
  engine_fuzzer(sound_${format} SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundFuzzer.cpp DEPS engine::sound)
endforeach()
