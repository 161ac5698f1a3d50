# Run by CTest, before the tests, for one GoogleTest executable: lists its
# tests and writes one CTest entry per test suite (executable.Suite), each
# running that suite's tests in one process. GoogleTest's own output still
# names every failing test, and the test that was running when a crash ended
# the process (the output is shown for failures only). Called with:
#   QV_EXE      the test executable
#   QV_NAME     the executable's target name (the entries' prefix)
#   QV_OUT      the file of entries to write
#   QV_DIR      the working directory of the runs
#   QV_PROPS    the entries' properties, as a list of name;value pairs
function(qv_write_suite_entries)
  execute_process(COMMAND "${QV_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${QV_DIR}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE listing_errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${QV_EXE} failed (${status}):\n${listing}${listing_errors}")
  endif()
  # Lines without indentation name a suite ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."),
  # indented lines its tests.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_|/DISABLED_")
        string(APPEND content
               "add_test([==[${QV_NAME}.${suite}]==] [==[${QV_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
               "set_tests_properties([==[${QV_NAME}.${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${QV_DIR}]==] ${QV_PROPS})\n")
      endif()
    endif()
  endforeach()
  if(content STREQUAL "")
    message(FATAL_ERROR "${QV_EXE} lists no test")
  endif()
  file(WRITE "${QV_OUT}" "${content}")
endfunction()
