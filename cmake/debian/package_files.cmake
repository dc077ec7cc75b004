# The files that only the Debian package carries, run by CPack while it stages the package
# (CPACK_INSTALL_SCRIPTS; a plain cmake --install does not run it): the copyright file, made
# from LICENSE in Debian's machine-readable format, the changelog gzipped as Debian's tools gzip
# it, and, while the maintainer is still the placeholder, the lintian override that says so.
# The CPACK_QUORVANE_* variables come from cmake/install.cmake.
set(doc_dir "${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/quorvane")
# Beside the staging folder, which is this package run's own, so that nothing made here is
# packaged by mistake or shared with another run.
get_filename_component(work "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY)
set(work "${work}/quorvane-package-files")
file(MAKE_DIRECTORY "${work}")

# copyright: the holders from the licence's copyright line, the licence text as its paragraph
# (blank lines become " .", every line indented by one space).
file(READ "${CPACK_QUORVANE_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission is hereby granted.*)$")
    message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
endif()
set(holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE "${work}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Quorvane\n"
    "Comment: The MIT licence (Debian's name for it is Expat), as in the file LICENSE of the\n"
    " source.\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holders}\n"
    "License: Expat\n"
    " ${terms}\n")

# The changelog: its entries name the version (a test checks that the newest names this one),
# its trailer the maintainer of this package. This is a native package (the project packages
# itself), so the file is changelog.gz; gzip -n leaves no name or time stamp in its header.
configure_file("${CPACK_QUORVANE_SOURCE_DIR}/cmake/debian/changelog.in" "${work}/changelog" @ONLY)
execute_process(COMMAND gzip -9n -c "${work}/changelog" OUTPUT_FILE "${work}/changelog.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the changelog (${status})")
endif()
file(INSTALL "${work}/copyright" "${work}/changelog.gz" DESTINATION "${doc_dir}")

if(CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL CPACK_QUORVANE_PLACEHOLDER_MAINTAINER)
    file(INSTALL "${CPACK_QUORVANE_SOURCE_DIR}/cmake/debian/lintian-overrides"
        DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides" RENAME quorvane)
endif()
