# Building code for the DOS side: clang++ -m16 (386 real mode, freestanding) and ld.lld with our own
# linker script into a flat binary that loads at 0x0100. The host compiler plays no part here.
include(${CMAKE_CURRENT_LIST_DIR}/dos_compiler_version.cmake)
find_program(FOLIANT_DOS_CXX NAMES clang++-${FOLIANT_DOS_CLANG_MAJOR} clang++ REQUIRED)
require_dos_clang(${FOLIANT_DOS_CXX})
find_program(FOLIANT_DOS_LD NAMES ld.lld-${FOLIANT_DOS_CLANG_MAJOR} ld.lld REQUIRED)
find_program(FOLIANT_OBJCOPY NAMES llvm-objcopy-${FOLIANT_DOS_CLANG_MAJOR} llvm-objcopy REQUIRED)
find_program(FOLIANT_NM NAMES llvm-nm-${FOLIANT_DOS_CLANG_MAJOR} llvm-nm REQUIRED)
find_program(FOLIANT_OBJDUMP NAMES llvm-objdump-${FOLIANT_DOS_CLANG_MAJOR} llvm-objdump REQUIRED)
find_program(FOLIANT_LLVM_LINK NAMES llvm-link-${FOLIANT_DOS_CLANG_MAJOR} llvm-link REQUIRED)
find_program(FOLIANT_OPT NAMES opt-${FOLIANT_DOS_CLANG_MAJOR} opt REQUIRED)

set(FOLIANT_DOS_FLAGS
  -m16 -march=i386 -Oz -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pic -fno-pie
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fno-threadsafe-statics
  -ffunction-sections -fdata-sections -mno-sse -mno-mmx -Wall -Wextra
  # The pass widens 8- and 16-bit moves to 32-bit ones (movzwl), which pays on a 32-bit CPU; in 16-bit
  # code each widened move costs an operand-size prefix.
  -mllvm -fixup-byte-word-insts=false
  -I${PROJECT_SOURCE_DIR})

# The compiler's assembly text, through the rewrites that add_dos_program's caller asked for
# (ARG_SHORT_CALLS, ARG_SHORT_OPERANDS), into an object. C++ goes through assembly text: the
# compiler's own object writer gives every AL/AX load and store at a fixed address a 32-bit address
# (6 bytes), where the assembler picks the 16-bit form (3 bytes).
macro(dos_assemble assembly obj)
  set(input ${assembly})
  set(rewrite)
  set(seen_lists)
  if(ARG_SHORT_CALLS)
    list(APPEND rewrite COMMAND ${CMAKE_COMMAND} -DIN=${input} -DOUT=${obj}.short.s
                        -DFUNCTIONS=${obj}.short.functions
                        -P ${PROJECT_SOURCE_DIR}/cmake/short_calls.cmake)
    set(input ${obj}.short.s)
    list(APPEND seen_calls ${obj}.short.functions)
    list(APPEND seen_lists ${obj}.short.functions)
  endif()
  if(ARG_SHORT_OPERANDS)
    list(APPEND rewrite COMMAND ${CMAKE_COMMAND} -DIN=${input} -DOUT=${obj}.narrow.s
                        -DFUNCTIONS=${obj}.narrow.functions
                        -P ${PROJECT_SOURCE_DIR}/cmake/short_operands.cmake)
    set(input ${obj}.narrow.s)
    list(APPEND seen_operands ${obj}.narrow.functions)
    list(APPEND seen_lists ${obj}.narrow.functions)
  endif()
  list(APPEND rewritten_objects ${obj})
  add_custom_command(OUTPUT ${obj}
    BYPRODUCTS ${seen_lists}
    ${rewrite}
    COMMAND ${FOLIANT_DOS_CXX} -m16 -march=i386 -c ${input} -o ${obj}
    DEPENDS ${assembly} ${rewrite_scripts}
    COMMENT "dos as ${obj}" VERBATIM)
endmacro()

# add_dos_program(NAME SOURCES files... LINKER_SCRIPT file [DEPENDS files...] [WHOLE_PROGRAM]
#                 [SHORT_CALLS] [SHORT_OPERANDS])
# Produces ${NAME}.elf (with symbols), ${NAME}.bin (the flat image from 0x0100) and ${NAME}.lst.
# WHOLE_PROGRAM: the C++ files are optimized as one module, in which only the objects and the
# functions the program's assembly calls stay visible (whole_program.cmake). SHORT_CALLS: the C++
# code calls and returns with 16-bit near calls (short_calls.cmake); the program's own assembly
# must then call C++ with callw too. SHORT_OPERANDS: the C++ code addresses memory through 16-bit
# registers and keeps registers with 16-bit saves where that does the same (short_operands.cmake);
# the program's own assembly must then leave the upper halves of BX, SI, DI and BP alone. With
# either, a check after the link reads the listing and fails the build where the rewrites do not
# hold or did not reach (listing_check.cmake); its stamp ${NAME}.checked is part of the target.
function(add_dos_program name)
  cmake_parse_arguments(ARG "WHOLE_PROGRAM;SHORT_CALLS;SHORT_OPERANDS" "LINKER_SCRIPT"
                        "SOURCES;DEPENDS" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir)
  set(rewrite_scripts ${PROJECT_SOURCE_DIR}/cmake/short_calls.cmake
                      ${PROJECT_SOURCE_DIR}/cmake/short_operands.cmake)
  set(objects)
  set(assembly_objects)
  set(rewritten_objects)
  set(seen_calls)
  set(seen_operands)
  set(bitcode)
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(base ${src} NAME)
    set(obj ${dir}/${base}.o)
    if(src MATCHES "\\.S$")
      add_custom_command(OUTPUT ${obj}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${FOLIANT_DOS_CXX} -m16 -march=i386 -MD -MF ${obj}.d -c ${abs} -o ${obj}
        DEPENDS ${abs} ${ARG_DEPENDS}
        DEPFILE ${obj}.d
        COMMENT "dos as ${base}" VERBATIM)
      list(APPEND objects ${obj})
      list(APPEND assembly_objects ${obj})
    elseif(ARG_WHOLE_PROGRAM)
      set(bc ${dir}/${base}.bc)
      add_custom_command(OUTPUT ${bc}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${FOLIANT_DOS_CXX} ${FOLIANT_DOS_FLAGS} -MD -MF ${bc}.d -emit-llvm -c ${abs}
                -o ${bc}
        DEPENDS ${abs} ${ARG_DEPENDS}
        DEPFILE ${bc}.d
        COMMENT "dos c++ ${base}" VERBATIM)
      list(APPEND bitcode ${bc})
    else()
      set(assembly ${obj}.s)
      add_custom_command(OUTPUT ${assembly}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${FOLIANT_DOS_CXX} ${FOLIANT_DOS_FLAGS} -MD -MF ${obj}.d -S ${abs} -o ${assembly}
        DEPENDS ${abs} ${ARG_DEPENDS}
        DEPFILE ${obj}.d
        COMMENT "dos c++ ${base}" VERBATIM)
      dos_assemble(${assembly} ${obj})
      list(APPEND objects ${obj})
    endif()
  endforeach()
  if(bitcode)
    set(assembly ${dir}/program.s)
    set(obj ${dir}/program.o)
    add_custom_command(OUTPUT ${assembly}
      COMMAND ${CMAKE_COMMAND} -DLINK=${FOLIANT_LLVM_LINK} -DNM=${FOLIANT_NM} -DOPT=${FOLIANT_OPT}
              -DCXX=${FOLIANT_DOS_CXX} "-DFLAGS=${FOLIANT_DOS_FLAGS}" "-DBITCODE=${bitcode}"
              "-DASSEMBLY_OBJECTS=${assembly_objects}" -DOUT=${assembly}
              -P ${PROJECT_SOURCE_DIR}/cmake/whole_program.cmake
      DEPENDS ${bitcode} ${assembly_objects} ${PROJECT_SOURCE_DIR}/cmake/whole_program.cmake
      COMMENT "dos c++ ${name} as one module" VERBATIM)
    dos_assemble(${assembly} ${obj})
    list(APPEND objects ${obj})
  endif()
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
  set(checked)
  if(ARG_SHORT_CALLS OR ARG_SHORT_OPERANDS)
    set(checked ${CMAKE_CURRENT_BINARY_DIR}/${name}.checked)
    add_custom_command(OUTPUT ${checked}
      COMMAND ${CMAKE_COMMAND} -DLISTING=${lst} -DMAP=${CMAKE_CURRENT_BINARY_DIR}/${name}.map
              -DOBJDUMP=${FOLIANT_OBJDUMP} "-DREWRITTEN=${rewritten_objects}"
              "-DHAND_WRITTEN=${assembly_objects}" -DCALLS=${ARG_SHORT_CALLS}
              -DOPERANDS=${ARG_SHORT_OPERANDS} "-DSEEN_CALLS=${seen_calls}"
              "-DSEEN_OPERANDS=${seen_operands}" -DSTAMP=${checked}
              -P ${PROJECT_SOURCE_DIR}/cmake/listing_check.cmake
      DEPENDS ${lst} ${PROJECT_SOURCE_DIR}/cmake/listing_check.cmake
      COMMENT "dos check ${name}: 16-bit calls and operands in the listing" VERBATIM)
  endif()
  add_custom_target(${name} ALL DEPENDS ${elf} ${bin} ${lst} ${checked})
  set_target_properties(${name} PROPERTIES DOS_ELF ${elf} DOS_BIN ${bin})
endfunction()
