# Pixel conversion and resampling, with SDL_ConvertPixels and memcpy as
# baselines in the same binary (SDL is linked by the benchmark only).
if(ENGINE_BENCH)
  find_package(SDL2 REQUIRED)
  engine_benchmark(graphics
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/PixelsBench.cpp
    DEPS
      engine::graphics
      SDL2::SDL2
  )
endif()
