# The registry file's reader and its write-read round trip.
engine_fuzzer(registry SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryFuzzer.cpp DEPS engine::platform)
