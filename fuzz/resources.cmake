# The image readers through format detection: one target per reader, all of
# the same code, each with seeds of its own format.
foreach(format png jpeg j2k tga psd dds pvr fimg)
  engine_fuzzer(image_${format} SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageFuzzer.cpp DEPS engine::resources)
endforeach()

# Writes the seeds above (run by hand: make_image_seeds fuzz/corpus).
if(NOT ENGINE_FUZZ)
  add_executable(make_image_seeds EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakeImageSeeds.cpp)
  target_link_libraries(make_image_seeds PRIVATE engine_resources_fixtures)
endif()
