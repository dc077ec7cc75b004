#!/usr/bin/env bash
# cmake --install into a temporary prefix, then the installed program run headless: it starts,
# draws and ends with 0, and its --help points at the installed description of the headless
# mode, as its manual page does. The tree holds the desktop entry, the icons, the manual page and
# the documentation.
#
#   installed_tree.sh BUILD_DIR WORK_DIR
set -u
build=$1
work=$2
source "$(dirname "$0")/install_checks.sh"
rm -rf "$work" && mkdir -p "$work"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
expect_installed_tree "$prefix"
expect_headless_run "$prefix/bin/quorvane" "$work"
"$prefix/bin/quorvane" --help | grep -qxF "  $prefix/share/doc/quorvane/docs/headless.md." ||
    fail "the installed program's --help does not name the installed description of the headless mode"
# The manual page names the documentation where this install put it.
zcat "$prefix/share/man/man6/quorvane.6.gz" | grep -qxF ".I $prefix/share/doc/quorvane/docs/headless.md" ||
    fail "the installed manual page does not name the installed description of the headless mode"

# DESTDIR, as packagers use it, puts the same tree below the staging folder.
DESTDIR=$work/staging cmake --install "$build" --prefix /opt/quorvane >>"$work/install.log" 2>&1 ||
    fail "cmake --install with DESTDIR failed"
expect_installed_tree "$work/staging/opt/quorvane"
finish "installed tree"
