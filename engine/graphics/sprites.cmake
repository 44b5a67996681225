# Sprites: instances and their draw state, the process-wide sprite queue with
# its batches and quad builder, and the line batcher.
target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimSprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpriteBatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpriteCells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpriteQueue.cpp
)
