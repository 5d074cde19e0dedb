# Regenerates the golden file from cases.json into FRESH and fails when it
# differs from the committed GOLDEN. Run by CTest with -DNODE= -DSCRIPT=
# -DCASES= -DGOLDEN= -DFRESH=.
execute_process(COMMAND "${NODE}" "${SCRIPT}" "${CASES}" "${FRESH}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_golden.mjs failed (${status})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${FRESH}" "${GOLDEN}" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${GOLDEN} is not what Node gives for ${CASES} (see ${FRESH}); "
                      "run: node tests/support/url/oracle/make_golden.mjs")
endif()
