# Rewrites the compiler's 32-bit near calls and returns to 16-bit ones in the assembly text of a DOS
# program: cmake -DIN=file.s -DOUT=file.short.s [-DFUNCTIONS=file.functions] -P short_calls.cmake.
# FUNCTIONS receives the names of the functions it found, one a line, for the check after the link.
#
# clang -m16 calls with calll (a 4-byte return address, 6 bytes of code) and returns with retl (2
# bytes); in one 64 KiB segment callw (3 bytes) and retw (1 byte) do the same. The rewrite changes
# what lies on the stack above a function's own frame: 2 bytes of return address, not 4. That is
# sound only while no function reads above its own frame, that is arguments passed on the stack or
# the return address itself.
#
# What the analysis covers. A function is the label that follows a ".type NAME,@function" line,
# the form clang 14 writes; it runs up to the next one. Within it the script counts the stack depth
# in text order: pushes and pops of either size, and ESP adjusted by a constant. The depth after a
# return is taken to be the depth at the end of the prologue, since the code that follows a return
# is reached by a jump from inside the frame. Any operand N(%esp) at or above the depth counted at
# its line stops the build; so does any other use of ESP (a frame pointer, a copy, an adjustment by
# a register), and any call or return form it does not know.
#
# What it does not cover. It does not follow branches: code reached by a jump from a place of
# another depth (a push on one path only, a jump out of a pushed stretch) is counted at the depth
# of the text before it, so a read above the frame there can pass. A function in any other form is
# not found at all and passes through unrewritten and unchecked, as does code outside functions.
# Reads above the frame through a register that holds an address (other than ESP) are not seen.
# The program's own assembly is not rewritten: it calls and returns with callw and retw itself.
# The check after the link (listing_check.cmake) fails the build on any calll or retl left in the
# linked program and on any compiled function this script did not list, so a form it misses cannot
# pass silently; the tests that run the viewer are what catch a wrong depth.

file(READ "${IN}" text)
# CMake lists split at ";" and treat brackets as grouping: keep them out of the way (string data).
string(REPLACE ";" "@SEMICOLON@" text "${text}")
string(REPLACE "[" "@OPEN@" text "${text}")
string(REPLACE "]" "@CLOSE@" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(out "")
set(seen "")
set(function "")
set(next_is_function "")
set(depth 0)
set(frame_depth 0)
set(in_prologue FALSE)
set(line_number 0)

function(fail message)
  message(FATAL_ERROR "${IN}:${line_number}: ${function}: ${message}; the 16-bit call rewrite would "
                      "be wrong here. Pass no more arguments than go in registers: three for a "
                      "function outside the anonymous namespace, two for one the compiler makes "
                      "internal (in a one-module build, every function nothing outside calls; "
                      "[[gnu::used]] keeps one visible).")
endfunction()

foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(REGEX REPLACE "#.*$" "" code "${line}")
  string(STRIP "${code}" code)

  if(code MATCHES "^\\.type[ \t]+([A-Za-z0-9_.$]+),[ \t]*@function")
    set(next_is_function "${CMAKE_MATCH_1}")
  elseif(code MATCHES "^([A-Za-z0-9_.$]+):$" AND CMAKE_MATCH_1 STREQUAL next_is_function)
    set(function "${CMAKE_MATCH_1}")
    list(APPEND seen "${function}")
    set(next_is_function "")
    set(depth 0)
    set(frame_depth 0)
    set(in_prologue TRUE)
  elseif(NOT function STREQUAL "" AND NOT code STREQUAL "" AND NOT code MATCHES "^[.]"
         AND NOT code MATCHES ":$")
    set(is_stack_setup FALSE)
    if(code MATCHES "^(push|pop)([lw])[ \t]")
      set(size 2)
      if(CMAKE_MATCH_2 STREQUAL "l")
        set(size 4)
      endif()
      if(CMAKE_MATCH_1 STREQUAL "push")
        math(EXPR depth "${depth} + ${size}")
        set(is_stack_setup TRUE)
      else()
        math(EXPR depth "${depth} - ${size}")
      endif()
    elseif(code MATCHES "^sub[lw][ \t]+\\$([0-9]+),[ \t]*%e?sp$")
      math(EXPR depth "${depth} + ${CMAKE_MATCH_1}")
      set(is_stack_setup TRUE)
    elseif(code MATCHES "^add[lw][ \t]+\\$([0-9]+),[ \t]*%e?sp$")
      math(EXPR depth "${depth} - ${CMAKE_MATCH_1}")
    elseif(code MATCHES "%e?sp" AND NOT code MATCHES "\\(%e?sp")
      # A frame pointer (movl %esp, %ebp) or any other copy of ESP: offsets from it are not followed.
      fail("ESP used in a way this script does not follow: ${code}")
    endif()
    if(in_prologue AND NOT is_stack_setup)
      set(in_prologue FALSE)
      set(frame_depth ${depth})
    endif()

    # An operand N(%esp) at or above the depth reads the return address or the caller's frame.
    string(REGEX MATCHALL "-?[0-9]*\\(%esp" operands "${code}")
    foreach(operand IN LISTS operands)
      string(REGEX REPLACE "\\(%esp$" "" offset "${operand}")
      if(offset STREQUAL "")
        set(offset 0)
      endif()
      if(offset GREATER_EQUAL depth)
        fail("reads ${offset}(%esp) with ${depth} bytes of its own on the stack")
      endif()
    endforeach()

    if(code MATCHES "^retl")
      string(REGEX REPLACE "retl" "retw" line "${line}")
      # Code after a return is reached by a jump from inside the frame.
      set(depth ${frame_depth})
    elseif(code MATCHES "^calll[ \t]+\\*%e([a-z]+)$")
      # An indirect call through a register: the offset is its low word.
      string(REGEX REPLACE "calll([ \t]+)\\*%e([a-z]+)" "callw\\1*%\\2" line "${line}")
    elseif(code MATCHES "^calll[ \t]")
      string(REGEX REPLACE "calll" "callw" line "${line}")
    elseif(code MATCHES "^(call|ret)" AND NOT code MATCHES "^(callw|retw)")
      fail("a call or return this script does not know: ${code}")
    endif()
  endif()
  string(APPEND out "${line}\n")
endforeach()

string(REPLACE "@SEMICOLON@" ";" out "${out}")
string(REPLACE "@OPEN@" "[" out "${out}")
string(REPLACE "@CLOSE@" "]" out "${out}")
file(WRITE "${OUT}" "${out}")
if(DEFINED FUNCTIONS)
  list(JOIN seen "\n" seen)
  file(WRITE "${FUNCTIONS}" "${seen}\n")
endif()
