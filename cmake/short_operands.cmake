# Rewrites two 32-bit forms in the assembly text of a DOS program to the 16-bit forms that do the
# same there: cmake -DIN=file.s -DOUT=file.short.s [-DFUNCTIONS=file.functions]
# -P short_operands.cmake. Run after short_calls.cmake, whose checks it relies on: no function
# reads above its own frame. FUNCTIONS receives the names of the functions it found, one a line.
#
# Addresses. clang -m16 addresses memory through 32-bit registers, each access with an
# address-size prefix and a 4-byte displacement. In real mode an offset above 0xFFFF faults, so
# every access the program makes has an offset below 0x10000, and the low 16 bits of base plus
# displacement are that offset: (%si) reads what (%esi) reads. The 16-bit forms take one base
# register of BX, SI, DI and BP; other operands, LEA (arithmetic, not an access) and string
# instructions (which step the whole register) stay as they are.
#
# Saves. A function keeps a callee-saved register with pushl and popl. When the function writes
# only its low 16 (or 8) bits, the upper half is the caller's throughout, and pushw and popw keep
# the register just as well. That holds only where the function itself proves it: the register is
# written nowhere as a 32-bit destination, by no string instruction with 32-bit addresses and by
# no pop but its own restores; the function uses ESP for nothing else (so no offset from it moves);
# it is pushed once, at the entry, and popped only on the way out (return or tail jump). Anything
# else keeps its 32-bit form.
#
# No way out. A function that never returns (it ends the program itself) has no caller to keep
# registers for: when it has no return, no jump through a register or memory, no jump to
# anything but its own labels, no pop and no other use of ESP, its entry saves are dropped. Nothing
# then reads the bytes they would have pushed.
#
# What the analysis covers, and what it takes on trust. Functions are found as short_calls.cmake
# finds them (the label after ".type NAME,@function"); code in any other form is passed through as
# it is. Each function is read as text in order, not as a flow of control: "on the way out" means
# that only restores lie between the pop and a return or tail jump in the text. A narrowed save is
# sound only if every callee keeps the upper half too, which nothing here sees: compiled callees
# keep it by this same rule or save the whole register; the program's own assembly must write only
# the low 16 bits of EBX, ESI, EDI and EBP, which the check after the link (listing_check.cmake)
# enforces on the linked program; and the BIOS and DOS services have no means to touch the upper
# halves (taken on the manuals' word; the PC's strict mode never changes them either).

cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)

file(READ "${IN}" text)
# CMake lists split at ";" and treat brackets as grouping: keep them out of the way (string data).
string(REPLACE ";" "@SEMICOLON@" text "${text}")
string(REPLACE "[" "@OPEN@" text "${text}")
string(REPLACE "]" "@CLOSE@" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(saved_registers bx si di bp)
set(string_instruction "(^|[ \t]|@SEMICOLON@)(movs|lods|stos|scas|cmps|ins|outs)[bwl]?([ \t]|$)")
set(end_of_function "^(retw|retl|jmpw?[ \t]+[A-Za-z_][A-Za-z0-9_.$]*)$")

# The instructions of every function, as line indices, and the code of each line.
set(functions "")
set(function "")
set(next_is_function "")
set(index 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*$" "" code "${line}")
  string(STRIP "${code}" code)
  set(code_${index} "${code}")
  if(code MATCHES "^\\.type[ \t]+([A-Za-z0-9_.$]+),[ \t]*@function")
    set(next_is_function "${CMAKE_MATCH_1}")
  elseif(code MATCHES "^([A-Za-z0-9_.$]+):$" AND CMAKE_MATCH_1 STREQUAL next_is_function)
    set(function "${CMAKE_MATCH_1}")
    set(next_is_function "")
    list(APPEND functions "${function}")
    set(body_${function} "")
  elseif(NOT function STREQUAL "" AND NOT code STREQUAL "" AND NOT code MATCHES "^[.]"
         AND NOT code MATCHES ":$")
    list(APPEND body_${function} ${index})
  endif()
  math(EXPR index "${index} + 1")
endforeach()

# Line indices whose pushl/popl of a register become pushw/popw, as "index:register".
set(narrowed "")
# Line indices of entry saves that are dropped.
set(dropped "")
foreach(function IN LISTS functions)
  set(body ${body_${function}})
  # The registers pushed at the entry, before any other instruction.
  set(prologue "")
  set(prologue_lines "")
  foreach(i IN LISTS body)
    if(code_${i} MATCHES "^pushl[ \t]+%e(bx|si|di|bp)$")
      list(APPEND prologue ${CMAKE_MATCH_1})
      list(APPEND prologue_lines ${i})
    else()
      break()
    endif()
  endforeach()
  if(prologue STREQUAL "")
    continue()
  endif()
  set(uses_esp FALSE)
  foreach(i IN LISTS body)
    if(NOT code_${i} MATCHES "^(push|pop)[lw][ \t]" AND code_${i} MATCHES "%e?sp")
      set(uses_esp TRUE)
    endif()
  endforeach()
  if(uses_esp)
    continue()
  endif()
  set(way_out FALSE)
  foreach(i IN LISTS body)
    if(i IN_LIST prologue_lines)
      continue()
    endif()
    set(code "${code_${i}}")
    if(code MATCHES "^(ret|lret|iret|pop|leave)" OR code MATCHES "^jmp[lw]?[ \t]+\\*"
       OR (code MATCHES "^j[a-z]+[ \t]+([^ \t]+)$" AND NOT CMAKE_MATCH_1 MATCHES "^[.]L"))
      set(way_out TRUE)
      break()
    endif()
  endforeach()
  if(NOT way_out)
    list(APPEND dropped ${prologue_lines})
    continue()
  endif()
  list(LENGTH body count)
  foreach(register IN LISTS prologue)
    set(kept TRUE)
    set(restores "")
    set(position 0)
    foreach(i IN LISTS body)
      set(code "${code_${i}}")
      math(EXPR position "${position} + 1")
      if(i IN_LIST prologue_lines)
        if(code MATCHES "%e${register}$")
          list(APPEND restores ${i})
        endif()
        continue()
      endif()
      if(code MATCHES "^popl[ \t]+%e${register}$")
        # A restore when only other restores lie between it and the way out.
        set(on_the_way_out FALSE)
        set(after 0)
        foreach(j IN LISTS body)
          math(EXPR after "${after} + 1")
          if(after LESS_EQUAL position)
            continue()
          endif()
          if(code_${j} MATCHES "${end_of_function}")
            set(on_the_way_out TRUE)
            break()
          elseif(NOT code_${j} MATCHES "^popl[ \t]+%e(bx|si|di|bp)$")
            break()
          endif()
        endforeach()
        if(on_the_way_out)
          list(APPEND restores ${i})
        else()
          set(kept FALSE)
        endif()
      elseif(code MATCHES "%e${register}")
        string(REGEX REPLACE "^([a-z]+).*$" "\\1" mnemonic "${code}")
        string(REGEX REPLACE "\\([^)]*\\)" "" outside_memory "${code}")
        string(REGEX REPLACE "^.*[ \t,]" "" last_operand "${outside_memory}")
        if(mnemonic MATCHES "^(xchg|xadd|cmpxchg|push|pop|enter|leave)")
          set(kept FALSE)
        elseif(last_operand STREQUAL "%e${register}" AND NOT mnemonic MATCHES "^(cmp|test)")
          set(kept FALSE)
        elseif(code MATCHES "${string_instruction}")
          set(kept FALSE)
        endif()
      elseif(code MATCHES "${string_instruction}" AND code MATCHES "\\(%e"
             AND register MATCHES "^(si|di)$")
        set(kept FALSE)
      elseif(code MATCHES "^(pushal|popal|pushad|popad|cpuid|leave|enter)")
        set(kept FALSE)
      endif()
    endforeach()
    if(kept)
      foreach(i IN LISTS restores)
        list(APPEND narrowed "${i}:${register}")
      endforeach()
    endif()
  endforeach()
endforeach()

set(out "")
set(index 0)
foreach(line IN LISTS lines)
  set(code "${code_${index}}")
  if(index IN_LIST dropped)
    math(EXPR index "${index} + 1")
    continue()
  endif()
  foreach(register IN LISTS saved_registers)
    if("${index}:${register}" IN_LIST narrowed)
      string(REGEX REPLACE "(push|pop)l([ \t]+)%e${register}" "\\1w\\2%${register}" line
                           "${line}")
    endif()
  endforeach()
  if(NOT code STREQUAL "" AND NOT code MATCHES "^[.]" AND NOT code MATCHES ":$"
     AND NOT code MATCHES "^lea" AND NOT code MATCHES "${string_instruction}")
    # One base register, no index: (%esi), 4(%esi), name+2(%esi), -1(%esi).
    string(REGEX REPLACE "\\(%e(bx|si|di|bp)\\)" "(%\\1)" line "${line}")
  endif()
  string(APPEND out "${line}\n")
  math(EXPR index "${index} + 1")
endforeach()
# The split added one line break at the very end.
string(REGEX REPLACE "\n$" "" out "${out}")

string(REPLACE "@SEMICOLON@" ";" out "${out}")
string(REPLACE "@OPEN@" "[" out "${out}")
string(REPLACE "@CLOSE@" "]" out "${out}")
file(WRITE "${OUT}" "${out}")
if(DEFINED FUNCTIONS)
  list(JOIN functions "\n" seen)
  file(WRITE "${FUNCTIONS}" "${seen}\n")
endif()
