#!/usr/bin/env bash
# The node program on its own clock, the default (no QUORVANE_CLOCK): it keeps the program's pace
# of one frame every 17 ms and sleeps between frames, as the native program does. Each script
# must end with 0, in its frames' time (and at most two seconds more for start-up), with far
# less processor time than that: a program that spun its waits would use all of it.
#
#   real_clock_test.sh NATIVE_PROGRAM NODE_PROGRAM OUTPUT_FOLDER
set -euo pipefail
[ "$#" -eq 3 ] || { echo "usage: real_clock_test.sh NATIVE_PROGRAM NODE_PROGRAM OUTPUT_FOLDER" >&2; exit 2; }
native=$1 node_program=$2 out=$3 failures=0
for file in "$native" "$node_program"; do
    [ -f "$file" ] || { echo "real-clock: $file is missing (make web builds the node program)" >&2; exit 1; }
done
rm -rf "$out" && mkdir -p "$out"

# check SIDE NAME FRAMES COMMAND...: runs COMMAND headless on the script OUT/NAME.txt.
check() {
    local side=$1 name=$2 frames=$3
    shift 3
    # In a subshell: its exit code and time, then its children's processor time (times).
    local report rc elapsed_ms cpu_ms pace_ms=$((frames * 17))
    report=$(
        began=$(date +%s%N)
        code=0
        env QUORVANE_PLATFORM=headless QUORVANE_SCRIPT="$out/$name.txt" QUORVANE_OUT="$out/$name-$side" \
            timeout 30 "$@" >"$out/$name-$side.stdout" 2>"$out/$name-$side.stderr" || code=$?
        echo "$code $((($(date +%s%N) - began) / 1000000))"
        times >"$out/$name-$side.times"
    )
    read -r rc elapsed_ms <<<"$report"
    cpu_ms=$(tail -1 "$out/$name-$side.times" | awk '{ split($1, u, "m"); split($2, s, "m"); printf "%d", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000 }')
    echo "real-clock: $side, $name: exit $rc, ${elapsed_ms} ms (the pace: ${pace_ms} ms), ${cpu_ms} ms of processor time"
    if [ "$rc" -ne 0 ]; then
        echo "real-clock: $side, $name ended with $rc" >&2
        failures=$((failures + 1))
    elif [ "$elapsed_ms" -lt $((pace_ms - 20)) ] || [ "$elapsed_ms" -gt $((pace_ms + 2000)) ]; then
        echo "real-clock: $side, $name took ${elapsed_ms} ms for ${frames} frames of 17 ms" >&2
        failures=$((failures + 1))
    elif [ "$cpu_ms" -gt $((elapsed_ms / 2 + 300)) ]; then
        echo "real-clock: $side, $name used ${cpu_ms} ms of processor time in ${elapsed_ms} ms: it did not sleep" >&2
        failures=$((failures + 1))
    fi
}

while read -r name frames text; do
    printf '%b' "$text" >"$out/$name.txt"
    check native "$name" "$frames" "$native"
    check node "$name" "$frames" node "$node_program"
done <<'CASES'
frames-60 60 frames 60\n
frames-1 1 frames 1\n
frames-0 0 frames 0\n
empty 0 \n
down-d 40 frames 10\ndown D\nframes 20\nup D\nframes 10\n
CASES

[ "$failures" -eq 0 ] || { echo "real-clock: $failures failures" >&2; exit 1; }
echo "real-clock: every script kept the pace and slept"
