# The desktop backend on GTK 3 (gtk_*.cpp): `portable_backend_gtk`. Built unless
# QUORVANE_DESKTOP is OFF; when it is asked for, GTK 3 must be there (Debian packages:
# tools/deps/build.txt), so a machine without it fails the configure instead of quietly losing
# the desktop and its tests. Programs that link it get QUORVANE_HAVE_DESKTOP_BACKEND, which tells
# the portable main (Portable/entry/main.cpp) that StartDesktopBackend exists.
option(QUORVANE_DESKTOP "Build the desktop backend (GTK 3) and its tests" ON)
if(NOT QUORVANE_DESKTOP)
    return()
endif()
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# The frames' sub-surface on a Wayland display (gtk_wayland_surface.cpp) talks to the compositor
# itself; GTK 3's development package brings the library.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
find_package(Threads REQUIRED)

file(GLOB portable_backend_gtk_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gtk_*.cpp)
add_library(portable_backend_gtk STATIC ${portable_backend_gtk_sources})
target_include_directories(portable_backend_gtk PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(portable_backend_gtk
    PUBLIC portable_internal portable_win32 portable_graphics
    PRIVATE PkgConfig::GTK3 PkgConfig::X11 PkgConfig::WAYLAND_CLIENT Threads::Threads quorvane_warnings)
target_compile_definitions(portable_backend_gtk INTERFACE QUORVANE_HAVE_DESKTOP_BACKEND)
# Deprecated GTK, GDK and GLib calls do not compile in the backend.
target_compile_definitions(portable_backend_gtk PRIVATE GTK_DISABLE_DEPRECATED GDK_DISABLE_DEPRECATED
    G_DISABLE_DEPRECATED)
# The frame's scale into the client area runs over every changed screen pixel of every frame: its
# loops are left to the compiler's vectoriser (bench/bench_frame_scale.cpp) in every build but
# the debugging ones.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/gtk_frame_scale.cpp PROPERTIES COMPILE_OPTIONS -O3)
endif()
