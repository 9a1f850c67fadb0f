# One case of the check after the link of a DOS program (listing_check.cmake), on a program of two
# parts built the way add_dos_program builds one: hand.S with INSTRUCTION in its routine, and
# compiled.s through both rewrites, its ".type NAME,@function" lines written as FUNCTION_FORM when
# given. cmake -DCXX=clang++ -DLD=ld.lld -DOBJDUMP=llvm-objdump -DPROJECT=source-dir -DWORK=dir
# [-DINSTRUCTION=text] [-DFUNCTION_FORM=text] [-DREFUSAL=regex] -P run_case.cmake. Without
# REFUSAL the check must pass; with it, it must stop the build with a message that matches.
cmake_minimum_required(VERSION 3.20)
set(cases ${PROJECT}/tests/viewer/listing_check)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${errors}")
  endif()
endfunction()

if(NOT DEFINED INSTRUCTION)
  set(INSTRUCTION "movw %ax, %si")
endif()
file(READ ${cases}/hand.S hand)
string(REPLACE "@INSTRUCTION@" "${INSTRUCTION}" hand "${hand}")
file(WRITE ${WORK}/hand.S "${hand}")

file(READ ${cases}/compiled.s compiled)
if(DEFINED FUNCTION_FORM)
  string(REPLACE ",@function" ",${FUNCTION_FORM}" compiled "${compiled}")
endif()
file(WRITE ${WORK}/compiled.s "${compiled}")

run(${CMAKE_COMMAND} -DIN=${WORK}/compiled.s -DOUT=${WORK}/compiled.short.s
    -DFUNCTIONS=${WORK}/compiled.short.functions -P ${PROJECT}/cmake/short_calls.cmake)
run(${CMAKE_COMMAND} -DIN=${WORK}/compiled.short.s -DOUT=${WORK}/compiled.narrow.s
    -DFUNCTIONS=${WORK}/compiled.narrow.functions -P ${PROJECT}/cmake/short_operands.cmake)
run(${CXX} -m16 -march=i386 -c ${WORK}/hand.S -o ${WORK}/hand.o)
run(${CXX} -m16 -march=i386 -c ${WORK}/compiled.narrow.s -o ${WORK}/compiled.o)
run(${LD} -m elf_i386 --no-pie -static -nostdlib -e entry -T ${PROJECT}/tests/support/program.ld
    -Map ${WORK}/case.map ${WORK}/hand.o ${WORK}/compiled.o -o ${WORK}/case.elf)
execute_process(COMMAND ${OBJDUMP} -d --triple=i386-unknown-unknown-code16 ${WORK}/case.elf
                OUTPUT_FILE ${WORK}/case.lst COMMAND_ERROR_IS_FATAL ANY)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DLISTING=${WORK}/case.lst -DMAP=${WORK}/case.map -DOBJDUMP=${OBJDUMP}
          -DREWRITTEN=${WORK}/compiled.o -DHAND_WRITTEN=${WORK}/hand.o -DCALLS=ON -DOPERANDS=ON
          -DSEEN_CALLS=${WORK}/compiled.short.functions
          -DSEEN_OPERANDS=${WORK}/compiled.narrow.functions -DSTAMP=${WORK}/case.checked
          -P ${PROJECT}/cmake/listing_check.cmake
  RESULT_VARIABLE status ERROR_VARIABLE errors)
string(REGEX REPLACE "[ \t\n]+" " " errors "${errors}")
if(NOT DEFINED REFUSAL)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/case.checked)
    message(FATAL_ERROR "refused a program that keeps the rules (${INSTRUCTION}): ${errors}")
  endif()
else()
  if(status EQUAL 0)
    message(FATAL_ERROR "passed a program it must refuse (${INSTRUCTION})")
  endif()
  if(EXISTS ${WORK}/case.checked)
    message(FATAL_ERROR "refused, but left its stamp")
  endif()
  if(NOT errors MATCHES "${REFUSAL}")
    message(FATAL_ERROR "refused, but not with \"${REFUSAL}\": ${errors}")
  endif()
endif()
