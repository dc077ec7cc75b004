#!/usr/bin/env bash
# The desktop figures of bench_desktop_rest.cpp, measured on private displays as the desktop
# tests make them (Harness/desktop_session.sh). Prints "name value" lines.
#
#   desktop_rest.sh rest|held-x11|held-wayland PROGRAM IDLE_PROGRAM OUTPUT_DIR
#
#   rest          X11 (Xvfb and openbox): 20 s with nothing pressed, the program beside an idle
#                 GTK window: each one's share of a core, the X server's, and the program's
#                 wake-ups per second (context switches of its threads)
#   held-x11      D held for 5 s: frames painted per second (every frame differs)
#   held-wayland  the same on weston nested in Xvfb
set -u
mode=$1
PROGRAM=$2
IDLE=$3
OUTPUT_DIR=$4/$mode
DESKTOP_DISPLAY=$((70 + RANDOM % 8))
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../Harness/desktop_session.sh
source "$here/../Harness/desktop_session.sh"
idle_pid=""
trap 'kill $idle_pid 2>/dev/null; cleanup' EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n}'; }
now() { date +%s.%N; }

# File, Exit, from the keyboard: the probe writes its report as the program ends.
exit_by_menu() {
    local key
    for key in F10 Down Down Down Down Return; do
        xdotool keydown $key
        sleep 0.1
        xdotool keyup $key
        sleep 0.2
    done
    wait_exit 10 || fail "the program did not end"
}

mkdir -p "$OUTPUT_DIR/probe"
rm -f "$OUTPUT_DIR/probe"/*
program_env=(QUORVANE_DESKTOP_PROBE="$OUTPUT_DIR/probe" QUORVANE_PLATFORM=desktop)
case $mode in
rest)
    start_desktop
    "$IDLE" >/dev/null 2>&1 &
    idle_pid=$!
    start_program
    focus_main
    sleep 3 # past the start-up of both
    seconds=20
    p0=$(ticks "$program_pid") x0=$(ticks "$xvfb_pid") i0=$(ticks "$idle_pid") s0=$(switches "$program_pid") t0=$(now)
    sleep "$seconds"
    p1=$(ticks "$program_pid") x1=$(ticks "$xvfb_pid") i1=$(ticks "$idle_pid") s1=$(switches "$program_pid") t1=$(now)
    awk -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
        -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v i=$((i1 - i0)) -v s=$((s1 - s0)) 'BEGIN { w = t1 - t0
        printf "program_cpu_share %.5f\nxserver_cpu_share %.5f\nidle_gtk_cpu_share %.5f\n", p / hz / w, x / hz / w, i / hz / w
        printf "program_and_xserver_share %.5f\nwakeups_per_s %.1f\n", (p + x) / hz / w, s / w }'
    exit_by_menu
    # One Present at rest: finding that nothing changed, and nothing painted.
    awk '$1 == "present_median_us" {print "rest_present_median_us", $2} $1 == "paints" {print "paints", $2}' \
        "$OUTPUT_DIR/probe/frames.txt"
    ;;
held-x11 | held-wayland)
    if [ "$mode" = held-wayland ]; then
        start_wayland
        program_env=("${wayland_env[@]}" "${program_env[@]}") # env takes -u before the settings
        env "${program_env[@]}" "$PROGRAM" >/dev/null 2>&1 &
        program_pid=$!
        sleep 4
    else
        start_desktop
        start_program
        focus_main
    fi
    seconds=5
    xdotool keydown d
    sleep "$seconds"
    xdotool keyup d
    sleep 0.3
    exit_by_menu
    report="$OUTPUT_DIR/probe/frames.txt"
    # Frames painted while D was held: the paints of the run (the few at rest are identical
    # frames, not painted, but for the first), or for a build whose probe has no paints line,
    # every painted frame of its span.
    awk -v s="$seconds" '$1 == "paints" {printf "painted_per_s %.2f\n", $2 / s; told = 1}
        $1 == "painted" {painted = $2} $1 == "span_us" {span = $2 / 1e6}
        END {if (!told && span > 0) printf "painted_per_s %.2f\n", painted / span}
        $1 == "late" {print "late_frames", $2} $1 == "present_median_us" {print "present_median_us", $2}' "$report"
    ;;
esac
