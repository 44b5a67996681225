# Text layout, glyph queuing and drawing on the software renderer against
# SDL2's software renderer's glyph copies and a memcpy bound of them. Runs
# with SDL_VIDEODRIVER=dummy when no driver is named.
if(ENGINE_BENCH)
  find_package(SDL2 REQUIRED)
endif()
engine_benchmark(text
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextBench.cpp
  DEPS
    engine::graphics
    engine::graphics_sftw
    engine::input
    SDL2::SDL2
)
