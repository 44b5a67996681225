# The codecs as the particle library's image reader and the effect writers'
# frame encoder.
target_sources(engine_resources PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ParticleImages.cpp
)
target_link_libraries(engine_resources PUBLIC particles::lumo)
