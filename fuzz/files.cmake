# Data packs (mount, then open and read every entry) and chunked archives.
engine_fuzzer(pack SOURCES ${CMAKE_CURRENT_LIST_DIR}/PackFuzzer.cpp DEPS engine::core)
engine_fuzzer(archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArchiveFuzzer.cpp DEPS engine::core)
