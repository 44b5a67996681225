# Files, the file manager, data packs and chunked archives.
engine_tests(engine_core_files_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArchiveTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileManagerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileStreamTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PakFileTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PathTests.cpp
  DEPS
    engine::core
)
