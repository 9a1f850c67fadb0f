# Layering by include folders: no target sees the whole source tree. own_headers(TARGET SCOPE
# FOLDER...) lets TARGET include the headers of each FOLDER (a path from the project root such as
# platform/pc) as "platform/pc/x.h", through a staging folder that holds a link to that folder
# alone. With PUBLIC, whatever links TARGET sees them too, and nothing else: an include of a layer
# that a target does not link fails to compile.
function(own_headers target scope)
  set(stage ${PROJECT_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${stage}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${stage}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${stage}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${stage})
endfunction()
