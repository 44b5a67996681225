# Scene documents: the engine's place files with their layers and objects,
# the name-keyed managers and the (empty) delayed loader.
target_sources(engine_resources PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlaceFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaceObject.cpp
)
# The animated place objects register themselves for the scene part.
target_link_libraries(engine_resources PUBLIC sdk::place engine::placeobjects engine::scene)
