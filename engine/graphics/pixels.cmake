# Pixel formats, texture-format choice, pixel conversion, resampling and the
# DXT / PVRTC block codecs.

# Debian's pkg-config file for squish is broken: look the library up directly.
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)

target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BitmapResampler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DitherMatrices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DXTCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelConversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelKernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PVRTCDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureFormat.cpp
)
target_include_directories(engine_graphics SYSTEM PRIVATE ${SQUISH_INCLUDE_DIR})
target_link_libraries(engine_graphics PRIVATE ${SQUISH_LIBRARY})
