engine_tests(engine_graphics_fill_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FillCounterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpriteCellsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextureOpacityTests.cpp
  DEPS
    engine::graphics
)
