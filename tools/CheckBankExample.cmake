# Run by CTest: the tool makes the example program with banks into OUT, and
# the checked-in copy, COPY, must be byte for byte what it makes.
execute_process(COMMAND "${TOOL}" "${OUT}" RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${Status}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${COPY}" RESULT_VARIABLE Differ)
if(NOT Differ EQUAL 0)
  message(FATAL_ERROR "${COPY} is not what the tool makes: remake it with\n  ${TOOL} ${COPY}")
endif()
