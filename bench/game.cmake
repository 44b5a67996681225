# The game settings lookup against a hash map on the same keys.
engine_benchmark(game_settings
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GameSettingsBench.cpp
  DEPS
    game::board
)
