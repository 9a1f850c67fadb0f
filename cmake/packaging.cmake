# The Debian package of foliant (make package): the installed files under /usr, with the shared
# libraries' packages found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME foliant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "FOLIANT maintainers <foliant@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turns text documents into self-displaying MS-DOS programs and runs them on Linux")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "foliant build joins a title, a text document and a small viewer into one MS-DOS program\n\
file that shows the document full-screen on an 80 x 25 text screen. foliant run runs such\n\
program files in foliant's own small PC, in a terminal or headless. The package holds the\n\
product guide, the companion guide and the licence agreement as program files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
