#!/usr/bin/env bash
# The program's own command line, as a user meets it: --help and --version print and end with 0,
# an unknown option is one line on standard error and exit code 2. No backend starts for any of
# them: there is no display, and QUORVANE_PLATFORM names no backend, so starting one would fail.
#
#   command_line.sh PROGRAM WORK_DIR
set -u
program=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run NAME ARGS...: the program's exit code in $status, its outputs in $work/NAME.out and .err.
run() {
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY QUORVANE_PLATFORM=none "$program" "$@" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
}

run help --help
[ "$status" -eq 0 ] || fail "--help ended with $status"
head -n 1 "$work/help.out" | grep -qx 'Usage: quorvane \[--help | --version\]' || fail "--help does not start with the usage line"
grep -q '^Keys: ' "$work/help.out" || fail "--help has no line of keys"
grep -q 'QUORVANE_SCRIPT=FILE' "$work/help.out" || fail "--help does not list the settings"
grep -q 'headless mode, its settings and script commands are described in' "$work/help.out" || fail "--help does not say where the headless mode is described"
[ -s "$work/help.err" ] && fail "--help wrote to standard error: $(cat "$work/help.err")"

run version --version
[ "$status" -eq 0 ] || fail "--version ended with $status"
grep -Eqx 'Quorvane [0-9]+\.[0-9]+\.[0-9]+' "$work/version.out" || fail "--version printed '$(cat "$work/version.out")'"
[ "$(wc -l <"$work/version.out")" -eq 1 ] || fail "--version printed more than one line"

run unknown --frobnicate
[ "$status" -eq 2 ] || fail "an unknown option ended with $status, not 2"
[ "$(cat "$work/unknown.err")" = "quorvane: unknown option '--frobnicate'; try 'quorvane --help'." ] ||
    fail "an unknown option printed '$(cat "$work/unknown.err")'"
[ -s "$work/unknown.out" ] && fail "an unknown option wrote to standard output"

# Help that cannot be written is not reported as a success.
if [ -w /dev/full ]; then
    env -u DISPLAY QUORVANE_PLATFORM=none "$program" --help >/dev/full 2>/dev/null
    status=$?
    [ "$status" -ne 0 ] || fail "--help into a full device ended with 0"
fi

# Without arguments the backend is asked for, and refuses: the answers above came before it.
run plain
[ "$status" -eq 2 ] && grep -q 'QUORVANE_PLATFORM must be' "$work/plain.err" ||
    fail "without arguments the program did not try the backend (exit $status: $(cat "$work/plain.err"))"

[ "$failures" -eq 0 ] && echo "command line: all checks passed"
[ "$failures" -eq 0 ]
