# Run by CTest: the tool remakes the built-in copy of AMOS Professional's
# tables from the system files in FOLDER, and the copy in the source, COPY,
# must be what it makes. Skipped when the system files are not there.
if(NOT IS_DIRECTORY "${FOLDER}")
  # Said as GoogleTest says a skip, so that one search finds every reason.
  message("Skipped: no AMOS Professional system files at ${FOLDER}, so the built-in tables were not remade")
  return()
endif()
execute_process(COMMAND "${TOOL}" "${FOLDER}" "${OUT}" RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${Status}")
endif()
file(READ "${OUT}" Made HEX)
file(READ "${COPY}" Copy HEX)
if(NOT Made STREQUAL Copy)
  message(FATAL_ERROR "${COPY} is not what the tool makes from ${FOLDER}: remake it with\n  ${TOOL} ${FOLDER} ${COPY}")
endif()
