# Run by CTest when it reads the test list (never by CMake's configure step): makes one CTest test per
# GoogleTest suite of one executable, `<executable>.<suite>`, which runs that suite's cases in one process.
# A process per case cost more than most cases themselves: starting Qt, and in the sanitizer build the
# sanitizer runtime and its leak check at exit, took 0.2-1 CPU-s each, for some 1,900 cases.
# Inputs (set by the per-executable file that includes this one): VKD_TEST_EXE, VKD_TEST_NAME,
# VKD_TEST_LIST (the cached list, rewritten when the executable, the including file or this one is newer),
# VKD_TEST_LABELS, VKD_TEST_DIR, VKD_TEST_INCLUDE, VKD_TEST_FIXTURES (the fixtures every suite requires).

if(NOT EXISTS "${VKD_TEST_EXE}")
  # Not built (yet): one test that says so, as a listing failure would otherwise hide every suite.
  add_test("${VKD_TEST_NAME}_NOT_BUILT" "${VKD_TEST_NAME}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${VKD_TEST_LIST}" OR "${VKD_TEST_EXE}" IS_NEWER_THAN "${VKD_TEST_LIST}"
   OR "${VKD_TEST_INCLUDE}" IS_NEWER_THAN "${VKD_TEST_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${VKD_TEST_LIST}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${VKD_TEST_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${VKD_TEST_DIR}"
    # Listing starts Qt; under the sanitizers on a busy machine that can take several seconds.
    TIMEOUT 120
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(WARNING "${VKD_TEST_EXE} --gtest_list_tests failed (${result}):\n${errors}")
    add_test("${VKD_TEST_NAME}_LISTING_FAILED" "${VKD_TEST_EXE}" --gtest_list_tests)
    return()
  endif()
  set(labels "")
  if(VKD_TEST_LABELS)
    set(labels " LABELS [==[${VKD_TEST_LABELS}]==]")
  endif()
  set(script "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in column one and end in "." (a type or value parameter follows as a "#" comment);
    # case lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        continue()
      endif()
      string(APPEND script
        "add_test([==[${VKD_TEST_NAME}.${suite}]==] [==[${VKD_TEST_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${VKD_TEST_NAME}.${suite}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${VKD_TEST_DIR}]==] ENVIRONMENT QT_QPA_PLATFORM=offscreen${labels}"
        " FIXTURES_REQUIRED [==[${VKD_TEST_FIXTURES}]==])\n")
    endif()
  endforeach()
  file(WRITE "${VKD_TEST_LIST}" "${script}")
endif()
include("${VKD_TEST_LIST}")
