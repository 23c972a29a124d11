# Run by ctest, not by the configure step: registers one test per gtest suite
# of one test program, `<prefix><Suite>`, which runs the suite's cases in one
# process (gtest's report of each case stays in the output). The program is
# listed again only when it was rebuilt or its registration changed.
#
# Set by the including file: PROGRAM, LAUNCHER (the headless environment, a
# list), PREFIX, WORKDIR, SUITES_FILE, LABELS, TIMEOUT, SLOW_SUITES,
# SLOW_TIMEOUT, EXTRA_PROPERTIES (a list of property names and values).

if(NOT EXISTS "${PROGRAM}")
  # Not built: one test that fails saying so, instead of no tests at all.
  add_test("${PREFIX}not_built" "${CMAKE_COMMAND}" -E echo "${PROGRAM} is not built")
  set_tests_properties("${PREFIX}not_built" PROPERTIES WILL_FAIL TRUE LABELS "${LABELS}" TIMEOUT 60)
  return()
endif()

if(NOT EXISTS "${SUITES_FILE}" OR "${PROGRAM}" IS_NEWER_THAN "${SUITES_FILE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITES_FILE}"
   OR "${INCLUDE_FILE}" IS_NEWER_THAN "${SUITES_FILE}")
  execute_process(COMMAND ${LAUNCHER} "${PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKDIR}" TIMEOUT 120
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    # The listing itself fails: one test that runs the program as a whole,
    # so its output shows why. Not kept, so the next run lists again.
    file(REMOVE "${SUITES_FILE}")
    add_test("${PREFIX}listing" ${LAUNCHER} "${PROGRAM}")
    set_tests_properties("${PREFIX}listing" PROPERTIES LABELS "${LABELS}" TIMEOUT ${TIMEOUT}
      WORKING_DIRECTORY "${WORKDIR}")
    return()
  endif()
  # Suites start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam
  # = ..."), their cases are indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(body "")
  foreach(suite IN LISTS suites)
    set(name "${PREFIX}${suite}")
    set(command "")
    foreach(word IN LISTS LAUNCHER)
      string(APPEND command " [==[${word}]==]")
    endforeach()
    string(APPEND body "add_test([==[${name}]==]${command} [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
    set(labels "${LABELS}")
    set(timeout ${TIMEOUT})
    set(cost "")
    list(FIND SLOW_SUITES "${suite}" slow)
    if(NOT slow EQUAL -1)
      list(APPEND labels slow)
      set(timeout ${SLOW_TIMEOUT})
      # Started first, so that they do not end the run alone.
      set(cost " COST 1000")
    endif()
    set(extra "")
    foreach(word IN LISTS EXTRA_PROPERTIES)
      string(APPEND extra " [==[${word}]==]")
    endforeach()
    string(APPEND body "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${labels}]==] "
                       "TIMEOUT ${timeout}${cost} WORKING_DIRECTORY [==[${WORKDIR}]==]${extra})\n")
  endforeach()
  if(NOT suites)
    string(APPEND body "add_test([==[${PREFIX}no_cases]==] [==[${CMAKE_COMMAND}]==] -E false)\n")
  endif()
  file(WRITE "${SUITES_FILE}" "${body}")
endif()
include("${SUITES_FILE}")
