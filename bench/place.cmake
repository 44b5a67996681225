# The hotel flag's geometry through the mesh modifier against plain arrays.
engine_benchmark(place
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlaceBench.cpp
  DEPS
    sdk::place
)
# Scene documents whose controllers are reached by many paths or down long
# chains, loaded through the document reader, against documents of as many
# controllers that share nothing.
engine_benchmark(place_load
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlaceLoadBench.cpp
  DEPS
    sdk::place
    engine::placeobjects
    engine::scene
)
