# Image codecs: format detection, the JPEG, JPEG 2000, PNG, TGA, PSD, DDS,
# PVR and FIMG readers, the writers, and loading bitmaps through them.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)

target_sources(engine_resources PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BitmapIO.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodecSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DdsCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FimgCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Jpeg2000Codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JpegCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PngCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PsdReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PvrCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TgaCodec.cpp
)
target_link_libraries(engine_resources PRIVATE PNG::PNG JPEG::JPEG PkgConfig::OPENJP2)

# File-local names shared with a neighbour of the same target.
engine_compile_alone(${CMAKE_CURRENT_LIST_DIR}/FimgCodec.cpp ${CMAKE_CURRENT_LIST_DIR}/Jpeg2000Codec.cpp ${CMAKE_CURRENT_LIST_DIR}/JpegCodec.cpp ${CMAKE_CURRENT_LIST_DIR}/PngCodec.cpp ${CMAKE_CURRENT_LIST_DIR}/PsdReader.cpp ${CMAKE_CURRENT_LIST_DIR}/PvrCodec.cpp ${CMAKE_CURRENT_LIST_DIR}/TgaCodec.cpp)
