engine_tests(engine_resources_sprfiles_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SprFileManagerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SprFileTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SprPackerTests.cpp
  DEPS
    engine::resources
)
