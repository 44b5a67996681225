engine_tests(engine_resources_placefiles_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlaceFileTests.cpp
  DEPS
    engine::resources
)
