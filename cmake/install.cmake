# What `cmake --install` puts where, and the packages `make package` builds from it with CPack:
#   Linux    bin/quorvane, share/applications/quorvane.desktop, the icons under
#            share/icons/hicolor/NxN/apps/, the README and docs/ under share/doc/quorvane/;
#            packaged as a .deb whose Depends dpkg-shlibdeps works out from the linked libraries
#   Windows  quorvane.exe and README.txt (what it needs, how to use it), packaged as a .zip
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Orlenby")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
    install(TARGETS quorvane RUNTIME DESTINATION .)
    # Notepad-friendly line ends; the version comes from project().
    configure_file(${PROJECT_SOURCE_DIR}/Windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME quorvane-${PROJECT_VERSION}-windows-x64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    include(CPack)
    return()
endif()

include(GNUInstallDirs)
set(quorvane_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvane)
install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/Resources/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/Resources/icons/quorvane-${size}x${size}.png
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME quorvane.png)
endforeach()
# The README links to docs/ (the screenshot, the example script, the other documents).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${quorvane_doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${quorvane_doc_dir})

# Whoever builds the package for others names themselves here.
set(QUORVANE_PACKAGE_MAINTAINER "Quorvane developers <quorvane@localhost>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The summary (from project()) is the first line; the rest is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Move the chain's start point and a target with the keyboard and press Enter: the
chain is solved exactly (the target rotated into a plane, the two angles from the
law of cosines) and drawn over the X, Y and Z axes. Also runs headless, driven by
a script, writing its frames as PNG files.")
# Depends: from the libraries the program links (dpkg-shlibdeps), never written by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text is drawn in "Arial"; fontconfig maps it onto Liberation Sans, whose metrics match.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
include(CPack)
