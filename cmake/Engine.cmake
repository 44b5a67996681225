# Build helpers shared by every module.
#
# Modules are shared libraries: every object file of a module is loaded, so
# the static initialisers that register reflected classes always run, and the
# dynamic loader runs them in dependency order (deterministic registration).

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Every library a link names is loaded, whether or not a symbol of it is
# referenced: toolchains that link "as needed" (GCC does, unless a sanitizer
# is on) would drop a library a program or module uses only for the classes
# it registers from static initialisers, and a Release build would then lack
# classes its Debug twin has. The same libraries load in every build type.
add_link_options(LINKER:--no-as-needed)

add_compile_options(-Wall -Wextra -Wmissing-declarations)
if(ENGINE_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-semantic-interposition)
endif()

if(ENGINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ENGINE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ENGINE_FUZZ needs clang (CXX=clang++)")
  endif()
  # Undefined behaviour ends the run as the test build's does: a fuzzer
  # run by hand, without UBSAN_OPTIONS, must not pass over it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# engine_sanitizer_defaults(<executable> [OPENGL] [VORBISFILE])
# Sanitizer builds link their defaults (leak suppressions for system
# libraries) into every executable. OPENGL: the executable opens an OpenGL
# context, so it keeps the libraries it loads, as SanitizerOpenGLDefaults.cpp
# explains. VORBISFILE: it may open Ogg files, whose library leaks as
# SanitizerDefaults.cpp explains. Each is compiled once for the whole build.
if(ENGINE_SANITIZE OR ENGINE_FUZZ)
  add_library(engine_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
  add_library(engine_sanitizer_opengl_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/SanitizerOpenGLDefaults.cpp)
  # The defaults with libvorbisfile's own leak (see SanitizerDefaults.cpp).
  add_library(engine_sanitizer_vorbisfile_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
  target_compile_definitions(engine_sanitizer_vorbisfile_defaults PRIVATE ENGINE_LSAN_VORBISFILE)
endif()
function(engine_sanitizer_defaults target)
  cmake_parse_arguments(S "OPENGL;VORBISFILE" "" "" ${ARGN})
  if(ENGINE_SANITIZE OR ENGINE_FUZZ)
    if(S_VORBISFILE)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:engine_sanitizer_vorbisfile_defaults>)
    else()
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:engine_sanitizer_defaults>)
    endif()
    if(S_OPENGL)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:engine_sanitizer_opengl_defaults>)
      # The libraries loaded at run time must find these.
      target_link_options(${target} PRIVATE LINKER:--export-dynamic-symbol=dlclose
                                            LINKER:--export-dynamic-symbol=dlopen)
    endif()
  endif()
endfunction()

# engine_compile_alone(<source>...)
# Sources of this folder that keep their own translation unit under
# ENGINE_UNITY: their file-local names clash with a neighbour's. Call it in
# the folder whose target lists them.
function(engine_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# engine_module(<target> ALIAS <ns::name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One shared library per folder; includes are spelled from the repository root.
function(engine_module target)
  cmake_parse_arguments(M "" "ALIAS" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  if(M_ALIAS)
    add_library(${M_ALIAS} ALIAS ${target})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# The main of every test program (testsupport/TestMain.cpp), compiled once.
if(ENGINE_TESTS)
  find_package(GTest REQUIRED)
  add_library(engine_test_main OBJECT ${PROJECT_SOURCE_DIR}/testsupport/TestMain.cpp)
  target_include_directories(engine_test_main PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_test_main PRIVATE GTest::gtest)
endif()

# engine_tests(<target> [OPENGL] SOURCES ... DEPS ... [LABELS ...] [TIMEOUT <s>])
# A GoogleTest executable; its tests are registered with CTest, a test for
# each test suite, or for each test where the label is "display" (the display
# tests start the game or the renderers, each for long): see
# cmake/GTestDiscover.cmake. OPENGL: its tests open OpenGL contexts (see
# engine_sanitizer_defaults). TIMEOUT: each CTest test's time limit, by
# default 600 seconds for a suite and 1800 for a display test: several times
# what the slowest takes under the sanitizers on two busy cores, so that
# only a hang meets it, and above the longest wait a test makes for the
# game it started, so that such a test fails with its own message first.
function(engine_tests target)
  if(NOT ENGINE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "OPENGL" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${target} ${T_SOURCES} $<TARGET_OBJECTS:engine_test_main>)
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock)
  if(T_OPENGL)
    engine_sanitizer_defaults(${target} OPENGL)
  else()
    engine_sanitizer_defaults(${target})
  endif()
  set(label "")
  if(T_LABELS)
    list(GET T_LABELS 0 label)
  endif()
  set(mode SUITES)
  set(timeout 600)
  if(label STREQUAL "display")
    set(mode CASES)
    set(timeout 1800)
  endif()
  if(T_TIMEOUT)
    set(timeout ${T_TIMEOUT})
  endif()
  # The tests are listed by CTest, from the program, when it is newer than
  # the list. A real message box would block a test for ever: every test
  # runs with ENGINE_NO_MESSAGEBOX=1 (the rest of its environment comes from
  # test.sh).
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/GTestDiscover.cmake]==])
engine_discover_gtests([==[$<TARGET_FILE:${target}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake]==]
                       ${mode} [==[${CMAKE_CURRENT_BINARY_DIR}]==] \"${label}\" ${timeout})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# engine_fuzzer(<name> SOURCES ... DEPS ...)
# A libFuzzer target (LLVMFuzzerTestOneInput). Under ENGINE_FUZZ it links
# libFuzzer; otherwise, in a build with tests, it links a small driver that
# replays the seed inputs in fuzz/corpus/<name>/, registered as a CTest test,
# so that every test build checks them. Targets of the same sources (one
# reader, seeds of several formats) share one replay program there, and the
# driver is compiled once. The replay programs are tests, not programs of the
# game: they stay out of bin/, in the fuzz folder of the build tree.
function(engine_fuzzer name)
  if(NOT ENGINE_FUZZ AND NOT ENGINE_TESTS)
    return()
  endif()
  cmake_parse_arguments(F "VORBISFILE" "" "SOURCES;DEPS" ${ARGN})
  set(defaults)
  if(F_VORBISFILE)
    set(defaults VORBISFILE)
  endif()
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(ENGINE_FUZZ)
    set(program fuzz_${name})
    add_executable(${program} ${F_SOURCES})
    engine_sanitizer_defaults(${program} ${defaults})
    target_link_libraries(${program} PRIVATE ${F_DEPS})
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz_replay_${name} COMMAND ${program} -runs=0 ${corpus})
  else()
    if(NOT TARGET engine_fuzz_replay_main)
      add_library(engine_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    endif()
    string(MD5 key "${F_SOURCES};${F_DEPS}")
    get_property(program GLOBAL PROPERTY ENGINE_FUZZ_REPLAY_${key})
    if(NOT program)
      set(program fuzz_${name})
      add_executable(${program} ${F_SOURCES} $<TARGET_OBJECTS:engine_fuzz_replay_main>)
      set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      engine_sanitizer_defaults(${program} ${defaults})
      target_link_libraries(${program} PRIVATE ${F_DEPS})
      set_property(GLOBAL PROPERTY ENGINE_FUZZ_REPLAY_${key} ${program})
    endif()
    add_test(NAME fuzz_replay_${name} COMMAND ${program} ${corpus})
  endif()
  set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz TIMEOUT 600
    ENVIRONMENT "ENGINE_NO_MESSAGEBOX=1;ENGINE_NO_SHELL_OPEN=1")
endfunction()

# engine_tool(<name> <source>...)
# A command-line tool of bin/, called by the tool's own folder: the
# executable, made one of the programs (the target `programs` that run.sh
# builds) and of the tools whose exit statuses tools/common checks. Only the
# README's table of programs lists the tools by hand (the readme_programs
# test holds bin/ to it).
function(engine_tool name)
  add_executable(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ENGINE_TOOLS ${name})
endfunction()

# engine_benchmark(<name> SOURCES ... DEPS ...)
function(engine_benchmark name)
  if(NOT ENGINE_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${B_SOURCES})
  engine_sanitizer_defaults(bench_${name})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
