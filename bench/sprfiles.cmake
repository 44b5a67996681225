# Loading a sprite file through its manager against bare libpng decoding the
# same packs; the baseline runs in the same binary.
find_package(PNG REQUIRED)
engine_benchmark(sprfiles
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SprFilesBench.cpp
  DEPS
    engine::resources
    PNG::PNG
)
