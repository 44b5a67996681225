# Sprite files: the engine's .spr files with their entries and textures, the
# name-keyed managers and the delayed loader, which decodes ahead on a few
# worker threads.
target_sources(engine_resources PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DecodeQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileLocalManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprPacker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SprSDKSpriteLib.cpp
)
target_link_libraries(engine_resources PUBLIC sdk::anim sdk::spr)
# The layout search runs over every frame of a file many times: optimised
# also in Debug builds, where the tools make the demo pack with it.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/SprPacker.cpp PROPERTIES COMPILE_OPTIONS -O2)
find_package(Threads REQUIRED)
target_link_libraries(engine_resources PRIVATE Threads::Threads)
