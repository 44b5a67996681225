# The board's matcher against a plain reference on a 64 x 64 board.
engine_benchmark(board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BoardBench.cpp
  DEPS
    game::board
)
