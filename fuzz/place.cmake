# A whole .place file: document part, skipped words, scene part with the
# animated place objects.
engine_fuzzer(place SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaceFuzzer.cpp DEPS sdk::place engine::placeobjects engine::scene)
