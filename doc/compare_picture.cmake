# Fails when a committed README picture is not the one the build makes.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${COMMITTED} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${COMMITTED} is not the picture the build makes (${BUILT}); "
                      "run `make pictures` and commit the result")
endif()
