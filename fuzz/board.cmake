# The board's readers: the level list and the game settings.
engine_fuzzer(levels SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelsFuzzer.cpp DEPS game::board)
engine_fuzzer(settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsFuzzer.cpp DEPS game::board)
engine_fuzzer(play_grid SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayGridFuzzer.cpp DEPS game::board)
