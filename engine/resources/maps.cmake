# Tile maps: the engine's map files with their bound sprites, the
# name-keyed managers and the (empty) delayed loader.
target_sources(engine_resources PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MapFile.cpp
)
target_link_libraries(engine_resources PUBLIC sdk::map)
