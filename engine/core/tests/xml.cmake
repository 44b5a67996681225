engine_tests(engine_core_xml_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XMLFileTests.cpp
  DEPS
    engine::core
)
