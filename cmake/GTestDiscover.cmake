# Included by CTest (see engine_tests in Engine.cmake): the tests of one
# GoogleTest program as CTest tests, listed from the program when it is newer
# than the list.
#
# SUITES: one CTest test "Suite.*" for each test suite, its tests run in one
# process. A process start of a sanitizer build costs about a second of CPU
# time, more than most unit tests, and the suites' tests keep the
# environment as they found it. CASES: one CTest test "Suite.Test" for each
# test, for programs whose tests each run for long (the display tests that
# start the game): they spread over the cores.
#
# A program ends with status 77 when every test it ran was skipped: CTest
# counts that as skipped (testsupport/TestMain.cpp).
#
# TIMEOUT: each test's time limit in seconds (CTest's TIMEOUT). A test
# still running then is ended, and CTest's line for it ends in "***Timeout";
# its output, which --output-on-failure shows, ends with GoogleTest's
# "[ RUN      ] Suite.Test" of the test that hung.

function(engine_discover_gtests program list_file mode working_directory label timeout)
  if(NOT EXISTS "${program}")
    get_filename_component(name "${program}" NAME)
    add_test("${name}_NOT_BUILT" "${program}")
    set_tests_properties("${name}_NOT_BUILT" PROPERTIES TIMEOUT 60)
    return()
  endif()
  # The list is made again when the program, this file or what the list is
  # made with changed.
  set(key "# ${mode} ${label} ${timeout}")
  set(listed_key "")
  if(EXISTS "${list_file}")
    file(STRINGS "${list_file}" listed_key LIMIT_COUNT 1)
  endif()
  if(NOT listed_key STREQUAL key OR "${program}" IS_NEWER_THAN "${list_file}"
     OR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" IS_NEWER_THAN "${list_file}")
    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${working_directory}"
                    TIMEOUT 600
                    OUTPUT_VARIABLE listing
                    ERROR_VARIABLE errors
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${program} --gtest_list_tests ended with ${result}:\n${listing}${errors}")
    endif()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(names)
    set(suite)
    foreach(line IN LISTS lines)
      # "Suite." (with "  # TypeParam = ..." after it for typed tests), then
      # "  Test" (with "  # GetParam() = ..." for parameterised ones).
      if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(mode STREQUAL "SUITES")
          list(APPEND names "${suite}.*")
        endif()
      elseif(line MATCHES "^  ([^ ]+)" AND mode STREQUAL "CASES" AND suite)
        list(APPEND names "${suite}.${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(script "${key}\n")
    foreach(name IN LISTS names)
      string(APPEND script
        "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${name}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_directory}]==] "
        "SKIP_RETURN_CODE 77 TIMEOUT ${timeout} ENVIRONMENT ENGINE_NO_MESSAGEBOX=1")
      if(label)
        string(APPEND script " LABELS ${label}")
      endif()
      if(mode STREQUAL "CASES")
        # Long: started before the short ones (CTest starts the costliest first).
        string(APPEND script " COST 50")
      endif()
      string(APPEND script ")\n")
    endforeach()
    file(WRITE "${list_file}" "${script}")
  endif()
  include("${list_file}")
endfunction()
