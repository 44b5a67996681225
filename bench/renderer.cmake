# The renderer base: the render-state cache against sending every state.
engine_benchmark(renderer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RenderStateBench.cpp
  DEPS
    engine::graphics
)
