# XML documents, the config file with the player profiles, and locale strings.
find_package(EXPAT REQUIRED)
target_sources(engine_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/XMLAttr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLAttrList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLElement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLFile.cpp
)
target_link_libraries(engine_core PRIVATE EXPAT::EXPAT)
