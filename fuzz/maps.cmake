# Tile maps: the .map reader. Seeds made by maptool make and boardtool map.
engine_fuzzer(map SOURCES ${CMAKE_CURRENT_LIST_DIR}/MapFuzzer.cpp DEPS sdk::map)
