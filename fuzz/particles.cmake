# Effect files: reading, device objects, simulation and drawing.
engine_fuzzer(lumo SOURCES ${CMAKE_CURRENT_LIST_DIR}/LumoFuzzer.cpp DEPS particles::lumo engine::resources)

# Writes the seeds above (run by hand: make_lumo_seeds fuzz/corpus/lumo).
if(NOT ENGINE_FUZZ)
  add_executable(make_lumo_seeds EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakeLumoSeeds.cpp)
  target_link_libraries(make_lumo_seeds PRIVATE particles::lumo engine::resources)
  engine_sanitizer_defaults(make_lumo_seeds)
endif()
