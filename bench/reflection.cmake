# Boxing, typed reads and pointer conversions of reflection values, and
# property reads and method calls by name, with the plain operations as
# baselines in the same binary.
engine_benchmark(reflection
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ReflectionBench.cpp
  DEPS
    engine::reflection
)
