engine_tests(engine_resources_particleimages_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParticleImagesTests.cpp
  DEPS
    engine::resources
)
