# Benchmarks of the core library; baselines run in the same binary.
engine_benchmark(core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ProfilingBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StringBench.cpp
  DEPS
    engine::core
)
