# What `cmake --install` puts where, and the packages `make package` builds from it with CPack:
#   Linux    bin/quorvane, share/applications/quorvane.desktop, the icons under
#            share/icons/hicolor/NxN/apps/, the manual page share/man/man6/quorvane.6.gz, the
#            README, LICENSE and docs/ under share/doc/quorvane/; packaged as a .deb whose Depends
#            dpkg-shlibdeps works out from the linked libraries, with Debian's copyright file
#            and changelog added (cmake/debian/)
#   Windows  quorvane.exe, README.txt (what it needs, how to use it) and LICENSE.txt (the
#            MIT notice that goes with every copy), packaged as a .zip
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
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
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
# The README links to docs/ (the screenshot, the example script, the other documents) and to
# LICENSE. The manual page's source is installed as the page itself (below).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${quorvane_doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${quorvane_doc_dir} PATTERN quorvane.6.in EXCLUDE)
# The manual page, quorvane(6), filled in and gzipped as it is installed (cmake/install_manual.cmake).
install(CODE "
    set(QUORVANE_MANUAL_SOURCE \"${PROJECT_SOURCE_DIR}/docs/quorvane.6.in\")
    set(QUORVANE_MANUAL_WORK \"${PROJECT_BINARY_DIR}/manual\")
    set(QUORVANE_MANUAL_VERSION \"${PROJECT_VERSION}\")
    set(QUORVANE_MANUAL_DOC_SUBDIR \"${quorvane_doc_dir}\")
    set(QUORVANE_MANUAL_MAN_SUBDIR \"${CMAKE_INSTALL_MANDIR}/man6\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_manual.cmake)

# Whoever builds the package for others names themselves here. While the placeholder stays,
# the package carries a lintian override that says so (cmake/debian/lintian-overrides).
set(quorvane_placeholder_maintainer "Quorvane developers <quorvane@localhost>")
set(QUORVANE_PACKAGE_MAINTAINER "${quorvane_placeholder_maintainer}" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# No Debian revision: the project packages itself, so the package is a native one (version
# PROJECT_VERSION, changelog.gz).
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The summary (from project()) is the first line; the rest is the long description, in lines
# that stay within lintian's 80 columns once dpkg indents them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Move the chain's start point and a target with the keyboard and press
Enter: the chain is solved exactly (the target rotated into a plane, the two
angles from the law of cosines) and drawn over the X, Y and Z axes. Also runs
headless, driven by a script, writing its frames as PNG files.")
# Depends: from the libraries the program links (dpkg-shlibdeps), never written by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text is drawn in "Arial"; fontconfig maps it onto Liberation Sans, whose metrics match.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
# The copyright file, the packaging changelog and the override: the package's files only.
set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/package_files.cmake)
set(CPACK_QUORVANE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_QUORVANE_PLACEHOLDER_MAINTAINER "${quorvane_placeholder_maintainer}")
include(CPack)
