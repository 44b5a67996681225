# Textures: the handles drawing code holds, the renderer's registry that
# shares device textures by name, the per-owner texture sets, and what the
# back ends' device textures share.
target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HardwareTexture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureSet.cpp
)
