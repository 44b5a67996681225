# System information, result-code names, the socket start-up and the DirectX
# library stand-ins.
target_sources(engine_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DirectXDrivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Network.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfo.cpp
)
