# The program itself (included by Source/CMakeLists.txt).
#
#   quorvane   what a user runs: the system, the portable entry (main -> WinMain) and the
#              backends, with the inert fault hooks. Never linked with the test hooks: the tests
#              that make the window system fail run WinMain in their own process instead
#              (Tests/App/StartupFailure_test.cpp).

# The system reads the menu and dialog ids from the resource ids header.
target_include_directories(quorvane_system PUBLIC ${QUORVANE_RESOURCE_DIR})

if(WIN32)
    # The Windows build area adds its executable (resources, manifest) itself.
    quorvane_windows_program()
    return()
endif()

# The program needs every piece of the platform; until all of them exist it is not built.
set(quorvane_program_ready TRUE)
foreach(piece portable_entry portable_backends)
    if(NOT TARGET ${piece})
        set(quorvane_program_ready FALSE)
    endif()
endforeach()
foreach(source cEngine.cpp cGraphicsRenderer.cpp cFontManager.cpp)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        set(quorvane_program_ready FALSE)
    endif()
endforeach()

if(quorvane_program_ready)
    add_executable(quorvane ${PROJECT_SOURCE_DIR}/Portable/entry/main.cpp)
    target_link_libraries(quorvane PRIVATE quorvane_system portable_entry portable_backends portable_faults_off
        quorvane_warnings)
endif()
