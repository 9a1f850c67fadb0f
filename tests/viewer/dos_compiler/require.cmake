# The DOS build's compiler check on one compiler: cmake -DCOMPILER=path -P require.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/dos_compiler_version.cmake)
require_dos_clang(${COMPILER})
