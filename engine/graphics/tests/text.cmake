engine_tests(engine_graphics_text_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextTests.cpp
  DEPS
    engine::graphics
)
