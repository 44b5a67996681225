# The particle library's per-frame work against plain arrays.
engine_benchmark(particles
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParticlesBench.cpp
  DEPS
    particles::lumo
)
