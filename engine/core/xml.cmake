# XML documents, the config file with the player profiles, and locale strings.
find_package(EXPAT REQUIRED)
target_sources(engine_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigFileCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocaleManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StdGameConfigFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StdGamePlayerProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StdGamePlayerProfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLAttr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLAttrList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLElement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLFile.cpp
)
target_link_libraries(engine_core PRIVATE EXPAT::EXPAT)
