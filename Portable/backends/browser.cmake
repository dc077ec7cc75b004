# The web page's backend (browser_*.cpp), for the page's WebAssembly module. The description of
# the menu and the dialogs for the page (browser_describe.cpp) is plain C++ and is built on every
# platform, so that its tests run natively: `portable_browser_describe`. The rest calls into the
# page and is built with emscripten only: `portable_backend_browser`. Programs that link it get
# QUORVANE_HAVE_BROWSER_BACKEND, which tells the portable main (Portable/entry/main.cpp) that
# StartBrowserBackend stands in for the desktop. The page itself (index.html, its scripts and
# style) is in Web/page/.
add_library(portable_browser_describe STATIC ${CMAKE_CURRENT_LIST_DIR}/browser_describe.cpp)
target_include_directories(portable_browser_describe PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(portable_browser_describe PUBLIC portable_internal PRIVATE quorvane_warnings)

if(NOT EMSCRIPTEN)
    return()
endif()
file(GLOB portable_backend_browser_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/browser_*.cpp)
list(FILTER portable_backend_browser_sources EXCLUDE REGEX "/browser_describe\\.cpp$")
add_library(portable_backend_browser STATIC ${portable_backend_browser_sources})
target_link_libraries(portable_backend_browser
    PUBLIC portable_internal portable_win32 portable_graphics portable_browser_describe
    PRIVATE quorvane_warnings)
target_compile_definitions(portable_backend_browser INTERFACE QUORVANE_HAVE_BROWSER_BACKEND)
