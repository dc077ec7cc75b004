# The program itself (included by Source/CMakeLists.txt).
#
#   quorvane   what a user runs: the system, the portable entry (main -> WinMain) and the
#              backends it chooses (headless always, the desktop when built), with the inert
#              fault hooks. Never linked with the test hooks: the tests that make the window
#              system fail run WinMain in their own process instead
#              (Tests/App/StartupFailure_test.cpp).

if(WIN32)
    # The Windows build area adds its executable (resources, manifest) itself.
    quorvane_windows_program()
    return()
endif()
if(EMSCRIPTEN)
    # The WebAssembly build adds its programs (node and page) itself: Web/CMakeLists.txt.
    return()
endif()

add_executable(quorvane ${PROJECT_SOURCE_DIR}/Portable/entry/main.cpp)
target_link_libraries(quorvane PRIVATE quorvane_system portable_entry portable_backend_headless portable_faults_off
    quorvane_warnings)
if(QUORVANE_DESKTOP)
    target_link_libraries(quorvane PRIVATE portable_backend_gtk)
endif()
