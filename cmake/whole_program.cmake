# Compiles the C++ of a DOS program as one module: cmake -DLINK=llvm-link -DNM=llvm-nm -DOPT=opt
# -DCXX=clang++ "-DFLAGS=..." "-DBITCODE=a.bc;b.bc" "-DASSEMBLY_OBJECTS=x.o;y.o" -DOUT=program.s
# -P whole_program.cmake.
#
# Each source file is compiled (and optimized) to bitcode on its own; here they are linked into one
# module, in which only what lies outside it stays visible: every object (the image map places each
# by its section and the builder reads each by its name) and every function the program's own
# assembly calls. Everything else becomes internal, so the optimizer may take a function that has
# one caller into it, pass arguments as it likes and drop what nothing uses; the module is then
# optimized again and compiled to one assembly file.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(merged ${OUT}.bc)
set(internal ${OUT}.internal.bc)
run(${LINK} ${BITCODE} -o ${merged})

set(visible "")
run(${NM} --defined-only ${merged})
string(REPLACE "\n" ";" symbols "${output}")
foreach(symbol IN LISTS symbols)
  # A function is T or t; anything else is an object.
  if(symbol MATCHES "^[-0-9a-f]+ [A-SU-Za-su-z] (.+)$")
    list(APPEND visible ${CMAKE_MATCH_1})
  endif()
endforeach()
run(${NM} --undefined-only ${ASSEMBLY_OBJECTS})
string(REPLACE "\n" ";" symbols "${output}")
foreach(symbol IN LISTS symbols)
  if(symbol MATCHES "^ +U (.+)$")
    list(APPEND visible ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES visible)
list(JOIN visible "," visible)

run(${OPT} -internalize -internalize-public-api-list=${visible} ${merged} -o ${internal})
run(${CXX} ${FLAGS} -Wno-unused-command-line-argument -S ${internal} -o ${OUT})
