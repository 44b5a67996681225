# The software renderer against SDL2's software renderer on the same scene,
# in the same binary (SDL is linked by the benchmark only). Runs with
# SDL_VIDEODRIVER=dummy when no driver is named.
if(ENGINE_BENCH)
  find_package(SDL2 REQUIRED)
endif()
engine_benchmark(software
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SoftwareBench.cpp
  DEPS
    engine::graphics_sftw
    engine::input
    SDL2::SDL2
)
