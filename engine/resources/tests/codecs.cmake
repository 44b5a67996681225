# Hand-built image files shared by the codec tests and the fuzz seeds.
add_library(engine_resources_fixtures STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/ImageFixtures.cpp)
target_link_libraries(engine_resources_fixtures PUBLIC engine::resources)

find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
engine_tests(engine_resources_codecs_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BitmapIOTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BitmapLoaderTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ForeignFileTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageReaderTests.cpp
  DEPS
    engine::resources
    engine_resources_fixtures
    PNG::PNG
    JPEG::JPEG
    ZLIB::ZLIB
)
