# Toolchain of the WebAssembly build (the web presets, `make web`): Debian's emscripten, with
# pkg-config limited to the libraries built for WebAssembly by tools/web/build-libraries.sh
# (QUORVANE_WEB_DEPS/prefix), so that no include folder or library of the host reaches the build.
if(DEFINED ENV{EMSCRIPTEN})
    set(quorvane_emscripten_root $ENV{EMSCRIPTEN})
else()
    set(quorvane_emscripten_root /usr/share/emscripten)
endif()
include(${quorvane_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

if(DEFINED QUORVANE_WEB_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} ${QUORVANE_WEB_DEPS}/prefix/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
    list(APPEND CMAKE_FIND_ROOT_PATH ${QUORVANE_WEB_DEPS}/prefix)
endif()
# CMake's own search for the host's pkg-config files (CMAKE_PREFIX_PATH) stays off as well.
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)

# C++ exceptions on everywhere (emscripten turns them off by default: a throw would abort), and
# WebAssembly SIMD, with SSE2 on top (emscripten builds its intrinsics from WebAssembly SIMD), so
# that the device's and the font's SSE2 paths run as they do natively: the start-up frame under
# node took 360 us with the scalar text blend and 170 us with the SSE2 one (bench_web, same
# session), against 110 us natively.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128 -msse2")
set(CMAKE_C_FLAGS_INIT "-msimd128")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
