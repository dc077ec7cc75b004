# The desktop backend on GTK 3 (gtk_*.cpp), built when GTK is found: `portable_backend_gtk`.
# Programs that link it get QUORVANE_HAVE_DESKTOP_BACKEND, which tells Portable/entry that
# StartDesktopBackend exists. Debian packages: tools/deps/desktop.txt.
pkg_check_modules(GTK3 IMPORTED_TARGET GLOBAL gtk+-3.0)
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(NOT GTK3_FOUND OR NOT X11_FOUND)
    message(STATUS "GTK 3 not found: building without the desktop backend")
    return()
endif()
find_package(Threads REQUIRED)

file(GLOB portable_backend_gtk_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gtk_*.cpp)
add_library(portable_backend_gtk STATIC ${portable_backend_gtk_sources})
target_include_directories(portable_backend_gtk PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(portable_backend_gtk
    PUBLIC portable_win32 portable_graphics
    PRIVATE PkgConfig::GTK3 PkgConfig::X11 Threads::Threads quorvane_warnings)
target_compile_definitions(portable_backend_gtk INTERFACE QUORVANE_HAVE_DESKTOP_BACKEND)
target_link_libraries(portable_backends INTERFACE portable_backend_gtk)
