# The one clang the DOS build is made for. The rewrites of its assembly (short_calls.cmake,
# short_operands.cmake) read the text that this version writes, and the viewer's size was tuned
# on its code; another version may write forms they do not recognise, or other code.
set(FOLIANT_DOS_CLANG_MAJOR 14)

# Stops the configuration unless COMPILER says it is clang of that major version.
function(require_dos_clang compiler)
  execute_process(COMMAND ${compiler} --version OUTPUT_VARIABLE version RESULT_VARIABLE status
                  ERROR_QUIET)
  string(REGEX MATCH "clang version ([0-9]+)\\.[0-9.]+" found "${version}")
  if(NOT status EQUAL 0 OR NOT found OR NOT CMAKE_MATCH_1 STREQUAL FOLIANT_DOS_CLANG_MAJOR)
    string(REGEX REPLACE "\n.*" "" first_line "${version}")
    message(FATAL_ERROR "${compiler} is \"${first_line}\": the DOS build needs clang "
                        "${FOLIANT_DOS_CLANG_MAJOR} (Debian 12's clang-${FOLIANT_DOS_CLANG_MAJOR}), "
                        "whose assembly its rewrites were made for. Install clang-"
                        "${FOLIANT_DOS_CLANG_MAJOR} and lld-${FOLIANT_DOS_CLANG_MAJOR}, or name "
                        "that clang++ with -DFOLIANT_DOS_CXX=PATH.")
  endif()
endfunction()
