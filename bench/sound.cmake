# The sound mixer against a plain loop of the same sums, and a stream
# segment through the decoder list against bare vorbisfile reads.
if(ENGINE_BENCH)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_VORBIS REQUIRED IMPORTED_TARGET vorbisfile)
endif()
engine_benchmark(sound
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SoundBench.cpp
  DEPS
    engine::sound
    PkgConfig::BENCH_VORBIS
)
