# The hotel flag's geometry through the mesh modifier against plain arrays.
engine_benchmark(place
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlaceBench.cpp
  DEPS
    sdk::place
)
