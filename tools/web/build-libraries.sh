#!/usr/bin/env bash
# Builds zlib, libpng and FreeType for WebAssembly with emscripten, from the Debian sources that
# fetch-sources.sh unpacked into DIR/src, and installs them into DIR/prefix (include/, lib/,
# lib/pkgconfig/). The build is kept: a prefix whose stamp names the same versions, compiler and
# flags is not built again. Nothing from the host's include folders or pkg-config is used.
#
#   build-libraries.sh DIR [JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "${1:?usage: build-libraries.sh DIR [JOBS]}" && pwd)
jobs=${2:-4}
prefix=$dir/prefix
src=$dir/src
# What the libraries are compiled with: optimised, and as the program is (no fast-math).
cflags="-O2 -ffp-contract=off"
emcc_version=$(emcc --version | head -1)
stamp_text="$(grep -v '^\s*#' "$here/libraries.txt" | awk 'NF')
$emcc_version
$cflags
$(sha256sum "$0" | cut -d' ' -f1)"
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp_text" ]; then
    exit 0
fi
source_of() {
    local found
    found=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -1)
    [ -n "$found" ] || { echo "build-libraries: no source of $1 in $src (run fetch-sources.sh)" >&2; exit 1; }
    echo "$found"
}
echo "Building zlib, libpng and FreeType for WebAssembly (once; kept in $prefix)"
rm -rf "$prefix" "$dir/obj"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$dir/obj"
# No pkg-config file of the host may be found by what is configured here.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

compile_all() { # OUTPUT.a FLAGS... -- SOURCES...
    local archive=$1 flags=() objects=()
    shift
    while [ "$1" != "--" ]; do flags+=("$1"); shift; done
    shift
    local obj=$dir/obj/$(basename "$archive" .a)
    mkdir -p "$obj"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'emcc '"$cflags"' '"${flags[*]}"' -c "{}" -o "'"$obj"'/$(basename "{}" .c).o"'
    for source in "$@"; do objects+=("$obj/$(basename "$source" .c).o"); done
    emar rcs "$archive" "${objects[@]}"
}

# zlib: its configure step only writes zconf.h; the sources compile as they are.
zlib=$(source_of zlib)
zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib/zlib.h")
mkdir -p "$dir/obj/zlib-include"
cp "$zlib/zconf.h.in" "$dir/obj/zlib-include/zconf.h"
compile_all "$prefix/lib/libz.a" -DZ_HAVE_UNISTD_H -I"$dir/obj/zlib-include" -I"$zlib" -- \
    "$zlib"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$zlib/zlib.h" "$dir/obj/zlib-include/zconf.h" "$prefix/include/"
cat >"$prefix/lib/pkgconfig/zlib.pc" <<PC
prefix=$prefix
Name: zlib
Description: zlib compression library (WebAssembly)
Version: $zlib_version
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
PC

# libpng: the prebuilt configuration header, the library's own sources.
png=$(source_of libpng1.6)
png_version=$(sed -n 's/^#define PNG_LIBPNG_VER_STRING "\(.*\)"/\1/p' "$png/png.h")
mkdir -p "$dir/obj/png-include"
cp "$png/scripts/pnglibconf.h.prebuilt" "$dir/obj/png-include/pnglibconf.h"
compile_all "$prefix/lib/libpng16.a" -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0 -I"$dir/obj/png-include" -I"$png" \
    -I"$prefix/include" -- \
    "$png"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
mkdir -p "$prefix/include/libpng16"
cp "$png/png.h" "$png/pngconf.h" "$dir/obj/png-include/pnglibconf.h" "$prefix/include/libpng16/"
cat >"$prefix/lib/pkgconfig/libpng.pc" <<PC
prefix=$prefix
Name: libpng
Description: PNG library (WebAssembly)
Version: $png_version
Requires.private: zlib
Libs: -L\${prefix}/lib -lpng16
Cflags: -I\${prefix}/include/libpng16
PC

# FreeType: its CMake build with Debian's options (Debian's patches are applied), linking the
# zlib above; bzip2, PNG glyphs, HarfBuzz and Brotli are left out, as the program draws plain
# outlines of a TrueType face.
freetype=$(source_of freetype)
emcmake cmake -S "$freetype" -B "$dir/obj/freetype" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$cflags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE \
    -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DCMAKE_FIND_ROOT_PATH="$prefix" >"$dir/obj/freetype.log" 2>&1 ||
    { cat "$dir/obj/freetype.log" >&2; exit 1; }
cmake --build "$dir/obj/freetype" -j "$jobs" >>"$dir/obj/freetype.log" 2>&1 &&
    cmake --install "$dir/obj/freetype" >>"$dir/obj/freetype.log" 2>&1 ||
    { cat "$dir/obj/freetype.log" >&2; exit 1; }
# FreeType's own .pc file names the host-style "-lfreetype"; it is kept, pointing at the prefix.
if grep -rq -e '-I/usr/include' -e '-isystem /usr' "$prefix/lib/pkgconfig" "$dir/obj/freetype/CMakeCache.txt"; then
    echo "build-libraries: a host include folder reached the WebAssembly build of FreeType" >&2
    exit 1
fi
rm -rf "$dir/obj"
echo "$stamp_text" >"$prefix/.stamp"
