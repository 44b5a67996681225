# Image decoding through the engine's codecs against the bare libraries;
# baselines run in the same binary.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
engine_benchmark(resources
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ImageDecodeBench.cpp
  DEPS
    engine::resources
    PNG::PNG
    JPEG::JPEG
)
