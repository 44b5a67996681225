# Controller evaluation against plain interpolation over the same keys, and an
# animatable's evaluation through its reflected setters.
engine_benchmark(scene
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SceneBench.cpp
  DEPS
    engine::scene
)
