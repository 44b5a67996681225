# The reflection text readers: the token readers, the int, bool, float,
# string and CVector2 parsers, and the string order.
engine_fuzzer(reflection_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReflectionTextFuzzer.cpp DEPS engine::reflection)
