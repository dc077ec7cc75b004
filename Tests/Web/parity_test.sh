#!/usr/bin/env bash
# The native headless program and the WebAssembly one under node, fed the same scripts, must
# leave the same run: the same exit code, console and debug transcripts byte for byte, the same
# files, and every capture pixel for pixel. A session recorded by each (QUORVANE_RECORD) must be
# the same script (its first line names the time of recording), and each program replaying the
# other's recording must end on the same frame (QUORVANE_LAST_FRAME).
#
# One thing is not compared: the sign of a not-a-number, which printf shows as "nan" or "-nan".
# An unreachable chain leaves NaN in the joint and the end, and where two NaNs meet in a sum or a
# product, the hardware passes on one of them, which one depending on the order in which the
# compiler put the operands; IEEE 754 leaves that sign open, and the native program itself
# prints other signs when built with clang or without optimisation. The transcripts are compared
# with "-nan" read as "nan"; every other byte counts.
#
#   parity_test.sh NATIVE_PROGRAM NODE_PROGRAM SCRIPT_FOLDER OUTPUT_FOLDER
set -euo pipefail
[ "$#" -eq 4 ] || { echo "usage: parity_test.sh NATIVE_PROGRAM NODE_PROGRAM SCRIPT_FOLDER OUTPUT_FOLDER" >&2; exit 2; }
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
native=$(absolute "$1")
node_program=$(absolute "$2")
scripts=$(absolute "$3")
mkdir -p "$4"
out=$(absolute "$4")
[ -x "$native" ] || { echo "parity: no native program at $native" >&2; exit 1; }
[ -f "$node_program" ] || { echo "parity: no node program at $node_program (make web builds it)" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
failures=0
fail() {
    echo "parity: $*" >&2
    failures=$((failures + 1))
}

# run SIDE NAME SCRIPT [VAR=VALUE...]: one headless run in OUT/NAME/SIDE; its exit code in OUT/NAME/SIDE.rc.
run() {
    local side=$1 name=$2 script=$3
    shift 3
    local folder=$out/$name/$side
    mkdir -p "$folder"
    local command=("$native")
    [ "$side" = wasm ] && command=(node "$node_program")
    local rc=0
    (cd "$folder" && env QUORVANE_PLATFORM=headless QUORVANE_SCRIPT="$script" QUORVANE_OUT="$folder/out" \
        QUORVANE_CLOCK=virtual "$@" timeout 120 "${command[@]}" >"$folder/stdout.txt" 2>"$folder/stderr.txt") || rc=$?
    echo "$rc" >"$folder.rc"
}

# same_image A B: the two PNG files hold the same pixels.
same_image() {
    cmp -s "$1" "$2" && return 0
    [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]
}

# same_text A B: the same bytes, but for the sign of a not-a-number.
same_text() {
    cmp -s "$1" "$2" && return 0
    cmp -s <(sed 's/-nan/nan/g' "$1") <(sed 's/-nan/nan/g' "$2")
}

# compare_runs NAME: everything the two runs of NAME left must agree.
compare_runs() {
    local name=$1 a=$out/$1/native b=$out/$1/wasm
    [ "$(cat "$a.rc")" = "$(cat "$b.rc")" ] ||
        fail "$name: exit code $(cat "$a.rc") natively, $(cat "$b.rc") in wasm ($(head -c 300 "$b/stderr.txt"))"
    local files_a files_b
    files_a=$(cd "$a/out" 2>/dev/null && find . -type f | sort)
    files_b=$(cd "$b/out" 2>/dev/null && find . -type f | sort)
    [ "$files_a" = "$files_b" ] || fail "$name: the runs left different files: [$files_a] and [$files_b]"
    for file in $files_a; do
        [ -f "$b/out/$file" ] || continue
        case $file in
        *.png) same_image "$a/out/$file" "$b/out/$file" || fail "$name: $file differs in its pixels" ;;
        *) same_text "$a/out/$file" "$b/out/$file" || fail "$name: $file differs: $(diff "$a/out/$file" "$b/out/$file" | head -5)" ;;
        esac
    done
    [ -n "$files_a" ] || fail "$name: the runs left no files"
}

count=0
for script in "$scripts"/*.script; do
    name=$(basename "$script" .script)
    run native "$name" "$script"
    run wasm "$name" "$script"
    compare_runs "$name"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no scripts in $scripts"

# A recorded session, and each program replaying the other's recording to its last frame.
record=$scripts/new_chain.script
run native record "$record" QUORVANE_RECORD="$out/record/native.recording" QUORVANE_LAST_FRAME="$out/record/native.last.png"
run wasm record "$record" QUORVANE_RECORD="$out/record/wasm.recording" QUORVANE_LAST_FRAME="$out/record/wasm.last.png"
compare_runs record
cmp -s <(tail -n +2 "$out/record/native.recording") <(tail -n +2 "$out/record/wasm.recording") ||
    fail "recording: the sessions recorded differ: $(diff "$out/record/native.recording" "$out/record/wasm.recording" | head -5)"
run native replay "$out/record/wasm.recording" QUORVANE_LAST_FRAME="$out/replay/native.last.png"
run wasm replay "$out/record/native.recording" QUORVANE_LAST_FRAME="$out/replay/wasm.last.png"
compare_runs replay
for last in "$out/record/wasm.last.png" "$out/replay/native.last.png" "$out/replay/wasm.last.png"; do
    [ -f "$last" ] && same_image "$out/record/native.last.png" "$last" ||
        fail "replay: $(basename "$(dirname "$last")")/$(basename "$last") is not the recorded run's last frame"
done

if [ "$failures" -gt 0 ]; then
    echo "parity: $failures differences between the native and the WebAssembly program (runs kept in $out)" >&2
    exit 1
fi
echo "parity: $count scripts, a recording and its replays: the same transcripts, files and pixels natively and in WebAssembly"
