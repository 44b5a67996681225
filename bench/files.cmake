# Opening and reading files from a data pack against loose files, and
# archive reads; the loose-file baseline runs in the same binary.
engine_benchmark(files
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FilesBench.cpp
  DEPS
    engine::core
)
