# Sprite libraries: the .spr reader with its packs, and the library stream
# of maps and scene documents. Seeds made by sprtool make and sprtool library.
engine_fuzzer(spr_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/SprFileFuzzer.cpp DEPS engine::resources)
engine_fuzzer(spr_library SOURCES ${CMAKE_CURRENT_LIST_DIR}/SprLibraryFuzzer.cpp DEPS sdk::spr)
