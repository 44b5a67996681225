# Fill: the counter of the pixels each draw call covers, blends and filters,
# by layer and frame, and the textures' opacity maps by which the sprite
# queue draws opaque parts without blending and leaves transparent ones out.
target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FillCounter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureOpacity.cpp
)
# The opacity maps read every pixel of every texture as it is made: optimised
# also in Debug builds (still instrumented under the sanitizers), where the
# game's start and every loading pass make them.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/TextureOpacity.cpp PROPERTIES COMPILE_OPTIONS -O2)
