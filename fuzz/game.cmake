# The game application's readers: the config file through the game's classes.
engine_fuzzer(game_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameConfigFuzzer.cpp DEPS game::app)
# The autotest script reader.
engine_fuzzer(autotest_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/AutotestScriptFuzzer.cpp DEPS game::app)
