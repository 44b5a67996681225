engine_tests(engine_graphics_sprites_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AnimSpriteTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineRendererTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpriteQueueTests.cpp
  DEPS
    engine::graphics
)
