# Text layout and glyph queuing against a memcpy bound of the glyph copies.
engine_benchmark(text
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextBench.cpp
  DEPS
    engine::graphics
)
