# Files, the file manager, data packs and chunked archives.
target_sources(engine_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AbstractFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/File.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileDescriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemoryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PakFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PakFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PakWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StdioFile.cpp
)
