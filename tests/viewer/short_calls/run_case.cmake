# One case of a rewrite of the DOS build's assembly (short_calls.cmake, short_operands.cmake):
# cmake -DSCRIPT=script.cmake -DIN=case.s -DOUT=out.s
# [-DEXPECTED=expected.s | -DREFUSAL=regex] -P run_case.cmake. With EXPECTED the rewrite must
# succeed and give that text; with REFUSAL it must stop the build with a message that matches.
execute_process(COMMAND ${CMAKE_COMMAND} -DIN=${IN} -DOUT=${OUT} -P ${SCRIPT}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
string(REGEX REPLACE "[ \t\n]+" " " errors "${errors}")
if(DEFINED EXPECTED)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "refused ${IN}: ${errors}")
  endif()
  file(READ ${OUT} got)
  file(READ ${EXPECTED} wanted)
  if(NOT got STREQUAL wanted)
    message(FATAL_ERROR "${OUT} differs from ${EXPECTED}")
  endif()
else()
  if(status EQUAL 0)
    message(FATAL_ERROR "rewrote ${IN}, which it must refuse")
  endif()
  if(NOT errors MATCHES "${REFUSAL}")
    message(FATAL_ERROR "refused ${IN}, but not with \"${REFUSAL}\": ${errors}")
  endif()
endif()
