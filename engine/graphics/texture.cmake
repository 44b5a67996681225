# Textures: the handles drawing code holds, the renderer's registry that
# shares device textures by name, and the per-owner texture sets.
target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureSet.cpp
)
