# Checks a linked DOS program against what its rewrites rely on, from its listing (llvm-objdump -d)
# and its link map: cmake -DLISTING=program.lst -DMAP=program.map -DOBJDUMP=llvm-objdump
# "-DREWRITTEN=program.o" "-DHAND_WRITTEN=entry.S.o;..." -DCALLS=ON|OFF -DOPERANDS=ON|OFF
# "-DSEEN_CALLS=a.functions;..." "-DSEEN_OPERANDS=b.functions;..." -DSTAMP=program.checked
# -P listing_check.cmake.
#
# The code is every executable section of the objects named (their sections' types come from the
# objects themselves, their places in the program from the map); data sections are not read, and
# data placed inside a code section is read as the instructions it would be. In that code:
# - CALLS (the calls were rewritten): no calll, retl, lcalll or lretl anywhere, compiled
#   or hand-written; each would push or pop a 4-byte return address where the 16-bit calls agree
#   on two.
# - OPERANDS (16-bit saves): no instruction of the hand-written objects writes EBX, ESI,
#   EDI or EBP as a 32-bit register (a 32-bit destination, an exchange, a pop, POPAD, a 32-bit LEAVE
#   or ENTER, CPUID, or a string instruction that steps ESI or EDI), since a compiled function that
#   keeps only the low half across a call relies on it.
# - Each symbol in the code of a rewritten object is a function that every rewrite run listed as
#   seen (in the files SEEN_CALLS and SEEN_OPERANDS name, one name a line): a function a rewrite did
#   not recognise was passed through as the compiler wrote it.
# On success it writes STAMP; on failure it names each instruction by its address, its function
# and its object, and writes nothing.

cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)

file(REMOVE ${STAMP})
set(problems "")
macro(problem text)
  string(APPEND problems "\n  ${text}")
endmacro()

# The executable sections of each object, as "object|section".
set(code_sections "")
foreach(object IN LISTS REWRITTEN HAND_WRITTEN)
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE headers RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${object}: cannot read its sections: ${errors}")
  endif()
  string(REPLACE "\n" ";" headers "${headers}")
  foreach(header IN LISTS headers)
    if(header MATCHES "^ *[0-9]+ ([^ ]+) +[0-9a-f]+ +[0-9a-f]+ +TEXT")
      list(APPEND code_sections "${object}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

# The places of those sections in the program, from the map, in the map's order (the address order
# of the image): range_<n>_start, range_<n>_end, range_<n>_object.
file(STRINGS ${MAP} map_lines)
set(ranges 0)
foreach(line IN LISTS map_lines)
  if(line MATCHES "^ *([0-9a-f]+) +[0-9a-f]+ +([0-9a-f]+) +[0-9]+ +(.+):\\(([^)]+)\\)$")
    set(start ${CMAKE_MATCH_1})
    set(size ${CMAKE_MATCH_2})
    set(object ${CMAKE_MATCH_3})
    set(section ${CMAKE_MATCH_4})
    if("${object}|${section}" IN_LIST code_sections AND NOT size MATCHES "^0+$")
      math(EXPR range_${ranges}_start "0x${start}")
      math(EXPR range_${ranges}_end "0x${start} + 0x${size}")
      set(range_${ranges}_object ${object})
      math(EXPR ranges "${ranges} + 1")
    endif()
  endif()
endforeach()
if(ranges EQUAL 0)
  message(FATAL_ERROR "${MAP}: no code of the objects given; the map's form may have changed")
endif()

set(seen_calls "")
foreach(list_file IN LISTS SEEN_CALLS)
  file(STRINGS ${list_file} names)
  list(APPEND seen_calls ${names})
endforeach()
set(seen_operands "")
foreach(list_file IN LISTS SEEN_OPERANDS)
  file(STRINGS ${list_file} names)
  list(APPEND seen_operands ${names})
endforeach()

set(saved "%e(bx|si|di|bp)")
file(STRINGS ${LISTING} listing)
set(range 0)
set(read 0)
set(function "")
foreach(line IN LISTS listing)
  if(line MATCHES "^0*([0-9a-f]+) <(.+)>:$")
    set(address_hex ${CMAKE_MATCH_1})
    set(symbol ${CMAKE_MATCH_2})
    set(function ${symbol})
    set(is_symbol TRUE)
  elseif(line MATCHES "^ *([0-9a-f]+):[ \t]+([0-9a-f][0-9a-f] )+[ \t]*\t(.*)$")
    set(address_hex ${CMAKE_MATCH_1})
    set(instruction ${CMAKE_MATCH_3})
    set(is_symbol FALSE)
  else()
    continue()
  endif()
  math(EXPR address "0x${address_hex}")
  while(range LESS ranges AND NOT address LESS range_${range}_end)
    math(EXPR range "${range} + 1")
  endwhile()
  if(NOT range LESS ranges)
    break()
  endif()
  if(address LESS range_${range}_start)
    continue()
  endif()
  set(object ${range_${range}_object})
  set(rewritten FALSE)
  if(object IN_LIST REWRITTEN)
    set(rewritten TRUE)
  endif()
  set(where "0x${address_hex} in ${function} (${object})")

  if(is_symbol)
    if(rewritten)
      if(CALLS AND NOT symbol IN_LIST seen_calls)
        problem("${where}: a function the call rewrite did not see")
      endif()
      if(OPERANDS AND NOT symbol IN_LIST seen_operands)
        problem("${where}: a function the operand rewrite did not see")
      endif()
    endif()
    continue()
  endif()

  math(EXPR read "${read} + 1")
  # Prefixes (rep, lock) stand before the mnemonic; comments (# imm = ...) after the operands.
  string(REGEX REPLACE "[ \t]*#.*$" "" instruction "${instruction}")
  string(REGEX REPLACE "^((rep[a-z]*|lock|addr32|data32)[ \t]+)+" "" instruction "${instruction}")
  string(REGEX REPLACE "[ \t]+" " " instruction "${instruction}")
  string(REGEX MATCH "^[a-z0-9]+" mnemonic "${instruction}")

  if(CALLS AND mnemonic MATCHES "^l?(call|ret)l$")
    problem("${where}: ${instruction}")
  endif()
  if(OPERANDS AND NOT rewritten)
    # The destination is the last operand; memory operands hold commas of their own.
    string(REGEX REPLACE "\\([^)]*\\)" "(m)" operands "${instruction}")
    string(REGEX REPLACE "^.*[ ,]" "" destination "${operands}")
    set(writes FALSE)
    if(mnemonic MATCHES "^(xchg|xadd|cmpxchg)" AND instruction MATCHES "${saved}")
      set(writes TRUE)
    elseif(destination MATCHES "^${saved}$" AND NOT mnemonic MATCHES "^(cmp|test|push|bt[wl]?$)")
      set(writes TRUE)
    elseif(mnemonic MATCHES "^(popal|popad|leavel|enterl|cpuid)$")
      set(writes TRUE)
    elseif(mnemonic MATCHES "^(movs|lods|stos|scas|cmps|ins|outs)" AND instruction MATCHES "\\(%e(si|di)\\)")
      set(writes TRUE)
    endif()
    if(writes)
      problem("${where}: ${instruction} writes a 32-bit register whose upper half the compiled code keeps")
    endif()
  endif()
endforeach()

if(read EQUAL 0)
  message(FATAL_ERROR "${LISTING}: no instructions in the code; the listing's form may have changed")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${LISTING}: the rewrites to 16-bit calls and operands do not hold:${problems}\n"
                      "The call rewrite (short_calls.cmake) and the operand rewrite "
                      "(short_operands.cmake) say what they recognise; the program's own assembly "
                      "calls with callw, returns with retw and writes only the low 16 bits of EBX, "
                      "ESI, EDI and EBP.")
endif()
file(WRITE ${STAMP} "")
