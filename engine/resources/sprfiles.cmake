# Sprite files: the engine's .spr files with their entries and textures, the
# name-keyed managers and the delayed loader.
target_sources(engine_resources PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SprFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileLocalManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprSDKSpriteLib.cpp
)
target_link_libraries(engine_resources PUBLIC sdk::anim sdk::spr)
