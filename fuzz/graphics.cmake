# Pixel conversion of outside data: any source format, size and pitch,
# compressed blocks included.
engine_fuzzer(pixels SOURCES ${CMAKE_CURRENT_LIST_DIR}/PixelsFuzzer.cpp DEPS engine::graphics)
