# XML documents (with the locale reader on top) and the config file.
engine_fuzzer(xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/XMLFuzzer.cpp DEPS engine::core)
engine_fuzzer(config SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigFuzzer.cpp DEPS engine::core)
