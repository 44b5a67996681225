# System information, result-code names, the socket start-up and the DirectX
# library stand-ins.
engine_tests(engine_core_sysinfo_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ResultNamesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemInfoTests.cpp
  DEPS
    engine::core
)
