#!/usr/bin/env bash
# IS_INTRESOURCE takes every pointer below 64 KiB for a resource number, so the WebAssembly
# program must keep its static data above it (Web/address_space_check.cpp). A program linked
# with static data at 1024 must refuse to start, plainly, before it runs any of the script; the
# program as built, with the same New Chain script, must get through the dialog (whose class
# name "#32770", at a low address, would be read as a number) and go on solving.
#
#   address_space_test.sh LOW_BASE_PROGRAM PROGRAM OUTPUT_FOLDER
set -euo pipefail
[ "$#" -eq 3 ] || { echo "usage: address_space_test.sh LOW_BASE_PROGRAM PROGRAM OUTPUT_FOLDER" >&2; exit 2; }
low=$1 program=$2 out=$3
for file in "$low" "$program"; do
    [ -f "$file" ] || { echo "address-space: no program at $file (the web-checks preset builds it)" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
cat >"$out/new_chain.script" <<'SCRIPT'
menu ID_FILE_OPENDEBUGCONSOLE
menu ID_FILE_NEWCHAIN
type IDC_LINK1LENGTH 3
type IDC_LINK2LENGTH 2
click 1
down RETURN
up RETURN
frames 1
SCRIPT
run() { # NAME PROGRAM: exit code in OUT/NAME.rc
    local rc=0
    env QUORVANE_PLATFORM=headless QUORVANE_SCRIPT="$out/new_chain.script" QUORVANE_OUT="$out/$1" \
        QUORVANE_CLOCK=virtual timeout 120 node "$2" >"$out/$1.stdout" 2>"$out/$1.stderr" || rc=$?
    echo "$rc" >"$out/$1.rc"
}
failures=0
fail() {
    echo "address-space: $*" >&2
    failures=$((failures + 1))
}

run low "$low"
[ "$(cat "$out/low.rc")" = 70 ] || fail "the low-base program ended with $(cat "$out/low.rc"), not 70: $(head -c 300 "$out/low.stderr")"
grep -q "below 64 KiB" "$out/low.stderr" || fail "the low-base program did not say why it stopped: $(head -c 300 "$out/low.stderr")"
[ ! -e "$out/low/console.txt" ] || fail "the low-base program ran the script"

run built "$program"
[ "$(cat "$out/built.rc")" = 0 ] || fail "the program ended with $(cat "$out/built.rc"): $(head -c 300 "$out/built.stderr")"
grep -qx "New Chain; Link 1 Length: 3.000000, Link 2 Length: 2.000000" "$out/built/console.txt" 2>/dev/null ||
    fail "the New Chain dialog did not close with the chain typed"
grep -q "^Position of Link 2 End: " "$out/built/console.txt" 2>/dev/null ||
    fail "the program did not go on to solve the new chain"

[ "$failures" -eq 0 ] || exit 1
echo "address-space: static data below 64 KiB refused at start-up; above it the New Chain dialog closes"
