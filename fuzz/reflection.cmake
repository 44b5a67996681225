# The reflection text readers: float tokens and the CVector2 parser.
engine_fuzzer(reflection_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReflectionTextFuzzer.cpp DEPS engine::reflection)
