# Building code for the DOS side: clang++ -m16 (386 real mode, freestanding) and ld.lld with our own
# linker script into a flat binary that loads at 0x0100. The host compiler plays no part here.
find_program(FOLIANT_DOS_CXX NAMES clang++ clang++-14 REQUIRED)
find_program(FOLIANT_DOS_LD NAMES ld.lld ld.lld-14 REQUIRED)
find_program(FOLIANT_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)
find_program(FOLIANT_NM NAMES llvm-nm llvm-nm-14 REQUIRED)
find_program(FOLIANT_OBJDUMP NAMES llvm-objdump llvm-objdump-14 REQUIRED)

set(FOLIANT_DOS_FLAGS
  -m16 -march=i386 -Oz -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pic -fno-pie
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fno-threadsafe-statics
  -ffunction-sections -fdata-sections -mno-sse -mno-mmx -Wall -Wextra
  # The pass widens 8- and 16-bit moves to 32-bit ones (movzwl), which pays on a 32-bit CPU; in 16-bit
  # code each widened move costs an operand-size prefix.
  -mllvm -fixup-byte-word-insts=false
  -I${PROJECT_SOURCE_DIR})

# add_dos_program(NAME SOURCES files... LINKER_SCRIPT file [DEPENDS files...] [SHORT_CALLS]
#                 [SHORT_OPERANDS])
# Produces ${NAME}.elf (with symbols), ${NAME}.bin (the flat image from 0x0100) and ${NAME}.lst.
# SHORT_CALLS: the C++ code calls and returns with 16-bit near calls (short_calls.cmake); the
# program's own assembly must then call C++ with callw too. SHORT_OPERANDS: the C++ code addresses
# memory through 16-bit registers and keeps registers with 16-bit saves where that does the same
# (short_operands.cmake); the program's own assembly must then leave the upper halves of BX, SI, DI
# and BP alone.
function(add_dos_program name)
  cmake_parse_arguments(ARG "SHORT_CALLS;SHORT_OPERANDS" "LINKER_SCRIPT" "SOURCES;DEPENDS" ${ARGN})
  set(objects)
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(base ${src} NAME)
    set(obj ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${base}.o)
    if(src MATCHES "\\.S$")
      add_custom_command(OUTPUT ${obj}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir
        COMMAND ${FOLIANT_DOS_CXX} -m16 -march=i386 -MD -MF ${obj}.d -c ${abs} -o ${obj}
        DEPENDS ${abs} ${ARG_DEPENDS}
        DEPFILE ${obj}.d
        COMMENT "dos as ${base}" VERBATIM)
    else()
      # C++ goes through assembly text: the compiler's own object writer gives every AL/AX load and
      # store at a fixed address a 32-bit address (6 bytes), where the assembler picks the 16-bit
      # form (3 bytes).
      set(assembly ${obj}.s)
      set(rewrite)
      if(ARG_SHORT_CALLS)
        set(rewrite COMMAND ${CMAKE_COMMAND} -DIN=${assembly} -DOUT=${obj}.short.s
                            -P ${PROJECT_SOURCE_DIR}/cmake/short_calls.cmake)
        set(assembly ${obj}.short.s)
      endif()
      if(ARG_SHORT_OPERANDS)
        list(APPEND rewrite COMMAND ${CMAKE_COMMAND} -DIN=${assembly} -DOUT=${obj}.narrow.s
                            -P ${PROJECT_SOURCE_DIR}/cmake/short_operands.cmake)
        set(assembly ${obj}.narrow.s)
      endif()
      add_custom_command(OUTPUT ${obj}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir
        COMMAND ${FOLIANT_DOS_CXX} ${FOLIANT_DOS_FLAGS} -MD -MF ${obj}.d -S ${abs}
                -o ${obj}.s
        ${rewrite}
        COMMAND ${FOLIANT_DOS_CXX} -m16 -march=i386 -c ${assembly} -o ${obj}
        DEPENDS ${abs} ${ARG_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/short_calls.cmake
                ${PROJECT_SOURCE_DIR}/cmake/short_operands.cmake
        DEPFILE ${obj}.d
        COMMENT "dos c++ ${base}" VERBATIM)
    endif()
    list(APPEND objects ${obj})
  endforeach()
  get_filename_component(script ${ARG_LINKER_SCRIPT} ABSOLUTE)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(bin ${CMAKE_CURRENT_BINARY_DIR}/${name}.bin)
  set(lst ${CMAKE_CURRENT_BINARY_DIR}/${name}.lst)
  add_custom_command(OUTPUT ${elf} ${bin} ${lst}
    COMMAND ${FOLIANT_DOS_LD} -m elf_i386 --no-pie -static -nostdlib -e entry -T ${script}
            -Map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map ${objects} -o ${elf}
    COMMAND ${FOLIANT_OBJCOPY} -O binary ${elf} ${bin}
    COMMAND sh -c "${FOLIANT_OBJDUMP} -d --triple=i386-unknown-unknown-code16 ${elf} > ${lst}"
    DEPENDS ${objects} ${script}
    COMMENT "dos link ${name}" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${elf} ${bin} ${lst})
  set_target_properties(${name} PROPERTIES DOS_ELF ${elf} DOS_BIN ${bin})
endfunction()
