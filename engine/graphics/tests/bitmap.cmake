engine_tests(engine_graphics_bitmap_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BitmapTests.cpp
  DEPS
    engine::graphics
)
