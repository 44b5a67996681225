# A scene-document layer drawn through the place file against the same
# sprites queued directly through a sprite batch, in the same run.
engine_benchmark(placefiles
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlaceFilesBench.cpp
  DEPS
    engine::resources
)
