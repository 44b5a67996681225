# Scene documents as the engine loads them: a whole .place file into a
# CPlaceFile with the engine factory. Seeds made by placetool make and the
# document writer, with damaged copies.
engine_fuzzer(place_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaceFileFuzzer.cpp DEPS engine::resources)
