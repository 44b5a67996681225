# Text: bitmap fonts made of sprite frames and the text renderer that lays
# text out and queues its glyphs.
target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextRenderer.cpp
)
