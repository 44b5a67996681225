# A whole .place file: document part, skipped words, scene part with the
# animated place objects.
engine_fuzzer(place SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaceFuzzer.cpp DEPS sdk::place engine::placeobjects engine::scene)

# Writes the seeds above (run by hand: make_place_seeds fuzz/corpus/place).
if(NOT ENGINE_FUZZ)
  add_executable(make_place_seeds EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakePlaceSeeds.cpp)
  target_link_libraries(make_place_seeds PRIVATE sdk::place engine::placeobjects engine::scene)
  engine_sanitizer_defaults(make_place_seeds)
endif()
