#!/usr/bin/env bash
# The set-up each command does (tools/install-deps.sh and the Makefile), with dpkg-query,
# apt-get and sudo replaced by stand-ins that record what they are asked: only the missing
# packages of the command's own lists are installed, announced once in one line with the reason;
# apt's own output is shown only when it fails; nothing happens when nothing is missing.
#
#   install_deps.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1
work=$2
source "$(dirname "$0")/install_checks.sh"
rm -rf "$work" && mkdir -p "$work/bin"

# dpkg-query: the packages in $work/installed.txt are installed, no other is.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
name=${!#}
grep -qx "$name" "$STUB_DIR/installed.txt" && { printf 'install ok installed'; exit 0; }
exit 1
STUB
# apt-get: records its arguments, prints like apt, fails when asked to.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_DIR/apt-get.txt"
echo "Reading package lists... (apt's own output)"
[ -e "$STUB_DIR/apt-fails" ] && [ "${!#}" != update ] && exit 100
exit 0
STUB
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"
export STUB_DIR=$work PATH=$work/bin:$PATH

lists=$work/lists
mkdir -p "$lists"
printf '# what the program needs\ncmake\nlibgtk-3-dev\n\nmake  # trailing words are ignored\n' >"$lists/one.txt"
printf 'cmake\nxvfb\n' >"$lists/two.txt"

# run_setup ARGS...: install-deps.sh as root (id -u is 0 here, or sudo is the stand-in).
run_setup() {
    rm -f "$work/apt-get.txt"
    bash "$source_dir/tools/install-deps.sh" "$@" >"$work/out.txt" 2>"$work/err.txt"
    status=$?
}
installing() { grep -v '\bupdate$' "$work/apt-get.txt" 2>/dev/null | sed 's/.*--no-install-recommends //'; }

if [ "$(id -u)" -ne 0 ]; then
    printf '#!/usr/bin/env bash\n"$@"\n' >"$work/bin/sudo" && chmod +x "$work/bin/sudo"
fi

printf 'make\n' >"$work/installed.txt"
run_setup "to run the program" "$lists/one.txt" "$lists/two.txt"
[ "$status" -eq 0 ] || fail "set-up ended with $status: $(cat "$work/err.txt")"
[ "$(installing)" = "cmake libgtk-3-dev xvfb" ] || fail "apt-get was asked to install '$(installing)'"
[ "$(wc -l <"$work/out.txt")" -eq 1 ] || fail "set-up printed more than one line: $(cat "$work/out.txt")"
[ "$(cat "$work/out.txt")" = "Installing 3 Debian packages to run the program (lists in tools/deps: one.txt, two.txt): cmake libgtk-3-dev xvfb" ] ||
    fail "set-up said: $(cat "$work/out.txt")"

printf 'make\ncmake\nlibgtk-3-dev\nxvfb\n' >"$work/installed.txt"
run_setup "to run the program" "$lists/one.txt" "$lists/two.txt"
[ "$status" -eq 0 ] && [ ! -s "$work/out.txt" ] && [ ! -e "$work/apt-get.txt" ] ||
    fail "with nothing missing, set-up still did something (exit $status): $(cat "$work/out.txt")"

: >"$work/installed.txt"
touch "$work/apt-fails"
run_setup "to run the program" "$lists/two.txt"
[ "$status" -ne 0 ] || fail "a failing apt-get was reported as success"
grep -q "apt's own output" "$work/err.txt" || fail "apt's output was not shown when it failed"
rm -f "$work/apt-fails"

# A package wanted only where a command is missing (as npm is, unless an npm is on the PATH).
printf 'nodejs\nnpm if-no-command=quorvane-test-npm\n' >"$lists/node.txt"
: >"$work/installed.txt"
run_setup "for the tests" "$lists/node.txt"
[ "$status" -eq 0 ] && [ "$(installing)" = "nodejs npm" ] || fail "without the command, set-up installed '$(installing)'"
printf '#!/bin/sh\n' >"$work/bin/quorvane-test-npm" && chmod +x "$work/bin/quorvane-test-npm"
run_setup "for the tests" "$lists/node.txt"
[ "$status" -eq 0 ] && [ "$(installing)" = "nodejs" ] || fail "with the command there, set-up installed '$(installing)'"
rm -f "$work/bin/quorvane-test-npm"

# A list given where the reason belongs (the old way of calling it) is refused, not taken as
# the reason with every list installed.
run_setup "$lists/one.txt"
[ "$status" -eq 2 ] && [ ! -e "$work/apt-get.txt" ] || fail "a list in place of the reason was not refused (exit $status)"

# Each command installs its own lists: make run the build list alone, make windows the cross
# list, make package those two and the packaging list; make test every list.
command_lists() {
    env -u MAKEFLAGS -u MAKELEVEL DISPLAY=:0 make --no-print-directory -n -C "$source_dir" "$1" 2>/dev/null |
        grep 'tools/install-deps.sh' | head -n 1 | grep -o 'tools/deps/[a-z0-9_-]*\.txt' | tr '\n' ' '
}
[ "$(command_lists run)" = "tools/deps/build.txt " ] || fail "make run installs $(command_lists run)"
[ "$(command_lists windows)" = "tools/deps/windows.txt " ] || fail "make windows installs $(command_lists windows)"
[ "$(command_lists package)" = "tools/deps/build.txt tools/deps/windows.txt tools/deps/package.txt " ] ||
    fail "make package installs $(command_lists package)"
test_setup=$(env -u MAKEFLAGS -u MAKELEVEL make --no-print-directory -n -C "$source_dir" test-plain 2>/dev/null |
    grep 'tools/install-deps.sh' | head -n 1)
[ -n "$test_setup" ] || fail "make test does no set-up"
grep -q 'tools/deps/' <<<"$test_setup" && fail "make test names lists instead of taking every one: $test_setup"

finish "set-up"
