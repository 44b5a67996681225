engine_tests(engine_resources_maps_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MapFileTests.cpp
  DEPS
    engine::resources
)
