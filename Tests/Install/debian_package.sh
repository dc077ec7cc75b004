#!/usr/bin/env bash
# The Debian package as make package builds it (CPack, DEB): dpkg-deb shows the program, the
# entry, the icons, the manual page and the documentation under /usr, with Debian's copyright
# file and changelog, and a Depends line that dpkg-shlibdeps worked out, naming GTK, FreeType,
# fontconfig and libpng; lintian finds no error and no warning, the placeholder maintainer
# address aside (which the package's override names); built again as a packager would, with a
# maintainer, it needs no override at all. Extracted into a temporary folder, its program runs
# headless.
#
#   debian_package.sh BUILD_DIR WORK_DIR
set -u
build=$1
work=$2
source "$(dirname "$0")/install_checks.sh"
rm -rf "$work" && mkdir -p "$work"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/cpack/quorvane_*_amd64.deb)
[ -f "${debs[0]}" ] || { fail "no quorvane_VERSION-RELEASE_amd64.deb in $work/cpack"; finish "Debian package"; }
deb=${debs[0]}
version=$("$build/Source/quorvane" --version | awk '{print $2}')
# A native package (the project packages itself): no Debian revision.
[ "$(basename "$deb")" = "quorvane_${version}_amd64.deb" ] || fail "the package is called $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = quorvane ] || fail "Package is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' >"$work/depends.txt"
for library in libgtk-3-0 libfreetype6 libfontconfig1 libpng16-16 libc6 libstdc++6; do
    grep -qxF "$library" "$work/depends.txt" || fail "Depends does not name $library"
done
# Versions come from the libraries' symbols files: dpkg-shlibdeps wrote them, not a hand.
echo "$depends" | grep -Eq 'libc6 \(>= [0-9.]+\)' || fail "libc6 has no minimum version: dpkg-shlibdeps did not run"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents.txt"
for path in /usr/bin/quorvane /usr/share/applications/quorvane.desktop \
    /usr/share/icons/hicolor/16x16/apps/quorvane.png /usr/share/icons/hicolor/256x256/apps/quorvane.png \
    /usr/share/man/man6/quorvane.6.gz /usr/share/doc/quorvane/copyright /usr/share/doc/quorvane/changelog.gz \
    /usr/share/doc/quorvane/README.md /usr/share/doc/quorvane/docs/example.script \
    /usr/share/lintian/overrides/quorvane; do
    grep -qx "$path" "$work/contents.txt" || fail "the package lacks $path"
done
grep -v '^/usr/' "$work/contents.txt" && fail "the package installs outside /usr"

# lintian_clean DEB NAME: lintian reports no error and no warning (overridden tags aside).
lintian_clean() {
    lintian --allow-root --fail-on error,warning "$1" >"$work/lintian-$2.txt" 2>&1 ||
        fail "lintian on the $2 package: $(cat "$work/lintian-$2.txt")"
    grep -E '^[EW]: ' "$work/lintian-$2.txt" && fail "lintian warned about the $2 package"
}
lintian_clean "$deb" placeholder

# A packager's build: their name in the Maintainer field and the changelog, and no override.
packager="Ada Packager <ada@example.org>"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packager" -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=$packager" \
    >"$work/cpack-packager.log" 2>&1 || fail "cpack with a maintainer failed: $(cat "$work/cpack-packager.log")"
packaged=$work/packager/$(basename "$deb")
if [ -f "$packaged" ]; then
    [ "$(dpkg-deb -f "$packaged" Maintainer)" = "$packager" ] || fail "Maintainer is $(dpkg-deb -f "$packaged" Maintainer)"
    dpkg-deb -c "$packaged" | grep -q lintian/overrides && fail "a package with a maintainer carries the override"
    dpkg-deb --fsys-tarfile "$packaged" | tar -xO ./usr/share/doc/quorvane/changelog.gz | zcat | tail -n 1 |
        grep -qF -- " -- $packager  " || fail "the changelog's trailer does not name the maintainer"
    lintian_clean "$packaged" packager
else
    fail "cpack with a maintainer made no $(basename "$deb")"
fi

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
expect_installed_tree "$work/root/usr"
# The newest changelog entry is this version's: a new version needs an entry of its own.
doc=$work/root/usr/share/doc/quorvane
[ "$(zcat "$doc/changelog.gz" | head -n 1)" = "quorvane ($version) unstable; urgency=medium" ] ||
    fail "the changelog starts with '$(zcat "$doc/changelog.gz" | head -n 1)', not this version's entry"
# The copyright file carries the licence of LICENSE: its holders and its terms.
holders=$(sed -n 's/^Copyright (c) //p' "$(dirname "$0")/../../LICENSE")
grep -qx "Copyright: $holders" "$doc/copyright" || fail "the copyright file does not name '$holders'"
grep -qx "License: Expat" "$doc/copyright" || fail "the copyright file does not name the licence"
[ "$(sed -n '/^License: Expat$/,$p' "$doc/copyright" | sed '1d; s/^ //; s/^\.$//')" = \
    "$(sed -n '/^Permission is hereby granted/,$p' "$(dirname "$0")/../../LICENSE")" ] ||
    fail "the copyright file's licence text is not that of LICENSE"
expect_headless_run "$work/root/usr/bin/quorvane" "$work"
finish "Debian package"
