# Installs the manual page quorvane(6) (docs/quorvane.6.in), run by cmake --install and by
# CPack's staging install (cmake/install.cmake sets the QUORVANE_MANUAL_* variables first). It
# is filled in here rather than when configuring because the documentation folder it names
# depends on the prefix of this install: CPack installs under /usr whatever the build's own
# prefix is.
set(QUORVANE_DOC_DIR "${CMAKE_INSTALL_PREFIX}/${QUORVANE_MANUAL_DOC_SUBDIR}")
set(PROJECT_VERSION "${QUORVANE_MANUAL_VERSION}")
# One work folder per destination, so that installs side by side do not share a file.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(work "${QUORVANE_MANUAL_WORK}/${destination}")
configure_file("${QUORVANE_MANUAL_SOURCE}" "${work}/quorvane.6" @ONLY)
# -n: no name or time stamp in the gzip header, so the same page gives the same bytes.
execute_process(COMMAND gzip -9n -c "${work}/quorvane.6" OUTPUT_FILE "${work}/quorvane.6.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the manual page (${status})")
endif()
file(INSTALL "${work}/quorvane.6.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUORVANE_MANUAL_MAN_SUBDIR}")
