# The sprite queue on the OpenGL renderer against SDL2's OpenGL renderer
# drawing the same scene (SDL is linked by the benchmark only), and the
# queue's CPU cost on the renderer without a device.
if(ENGINE_BENCH)
  find_package(SDL2 REQUIRED)
  engine_benchmark(sprites
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/SpritesBench.cpp
    DEPS
      engine::graphics
      engine::graphics_d3d8
      engine::graphics_ogl
      SDL2::SDL2
  )
endif()
