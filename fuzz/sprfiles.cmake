# Sprite libraries: the .spr reader with its packs, and the library stream
# of maps and scene documents. Seeds made by sprtool make and sprtool library.
engine_fuzzer(spr_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/SprFileFuzzer.cpp DEPS engine::resources)
engine_fuzzer(spr_library SOURCES ${CMAKE_CURRENT_LIST_DIR}/SprLibraryFuzzer.cpp DEPS sdk::spr)

if(NOT ENGINE_FUZZ)
  add_executable(make_spr_seeds EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakeSprSeeds.cpp)
  target_link_libraries(make_spr_seeds PRIVATE engine::resources)
  engine_sanitizer_defaults(make_spr_seeds)
endif()
