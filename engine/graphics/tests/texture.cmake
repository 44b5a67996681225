engine_tests(engine_graphics_texture_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextureManagerTests.cpp
  DEPS
    engine::graphics
)
