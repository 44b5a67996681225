# Bitmaps: 32-bit images in memory, the form decoded images take.
target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Bitmap.cpp
)
