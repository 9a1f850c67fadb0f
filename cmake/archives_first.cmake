# Links a program against the static archives of the libraries it uses, where the system has them
# all: resolving the symbols of ICU, libxml2 and libstdc++ at every start cost a run that shows a
# document and quits a quarter of its time. The archives come before the shared libraries on the
# link line, and --as-needed drops whichever shared library is then left with nothing to give. The
# C library and the terminal's ncurses stay shared, and so does zlib, as Unicorn's archive defines
# a crc32 of its own.
function(link_archives_first target)
  if(FOLIANT_SANITIZE OR FOLIANT_FUZZ)
    return()
  endif()
  set(archives)
  foreach(name cmark-gfm-extensions cmark-gfm xml2 lzma icui18n icuuc icudata png16)
    find_library(archive_${name} NAMES lib${name}.a)
    if(NOT archive_${name})
      return()
    endif()
    list(APPEND archives ${archive_${name}})
  endforeach()
  find_package(ZLIB REQUIRED)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed)
  target_link_libraries(${target} PRIVATE "-Wl,--start-group" ${archives} "-Wl,--end-group"
                                          ZLIB::ZLIB ${CMAKE_DL_LIBS} m)
endfunction()
