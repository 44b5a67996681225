# The XML element tree against bare expat over the same 1 MB document.
if(ENGINE_BENCH)
  find_package(EXPAT REQUIRED)
  engine_benchmark(xml
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/XMLBench.cpp
    DEPS
      engine::core
      EXPAT::EXPAT
  )
endif()
