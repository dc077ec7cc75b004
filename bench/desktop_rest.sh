#!/usr/bin/env bash
# The desktop figures of bench_desktop_rest.cpp, measured on private displays as the desktop
# tests make them (Harness/desktop_session.sh). Prints "name value" lines.
#
#   desktop_rest.sh rest|rest-wayland|held-x11|held-wayland PROGRAM IDLE_PROGRAM OUTPUT_DIR
#
#   rest          X11 (Xvfb and openbox): 20 s with nothing pressed, the program beside an idle
#                 GTK window: each one's share of a core and wake-ups per second (context
#                 switches of its threads), and the X server's
#   rest-wayland  the same on weston nested in Xvfb: the program, the idle window, weston and
#                 the X server under it
#   held-x11      D held for 5 s: frames painted per second (every frame differs), and the
#                 shares and wake-ups of the program and the X server while it was held
#   held-wayland  the same on weston nested in Xvfb (weston's share and wake-ups besides)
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

ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'; }
now() { date +%s.%N; }

# measure SECONDS NAME=PID...: each process' share of a core and wake-ups per second over the
# next SECONDS, as NAME_cpu_share and NAME_wakeups_per_s lines.
measure() {
    local seconds=$1 item
    shift
    local -a names=() pids=() ticks0=() switches0=()
    for item in "$@"; do
        names+=("${item%%=*}")
        pids+=("${item#*=}")
    done
    local i t0 t1
    for i in "${!pids[@]}"; do
        ticks0[i]=$(ticks "${pids[i]}")
        switches0[i]=$(switches "${pids[i]}")
    done
    t0=$(now)
    sleep "$seconds"
    t1=$(now)
    for i in "${!pids[@]}"; do
        awk -v hz="$(getconf CLK_TCK)" -v w="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" -v name="${names[i]}" \
            -v t=$(($(ticks "${pids[i]}") - ticks0[i])) -v s=$(($(switches "${pids[i]}") - switches0[i])) \
            'BEGIN { printf "%s_cpu_share %.5f\n%s_wakeups_per_s %.1f\n", name, t / hz / w, name, s / w }'
    done
}

# The sum of two shares from measure's lines in FILE, as NAME.
sum_shares() {
    awk -v a="$2_cpu_share" -v b="$3_cpu_share" -v name="$4" '$1 == a || $1 == b {sum += $2}
        END {printf "%s %.5f\n", name, sum}' "$1"
}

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

# start_program_on -wayland|-x11|"": the program on the display just started, focused.
start_program_on() {
    if [ "$1" = -wayland ]; then
        program_env=("${wayland_env[@]}" "${program_env[@]}") # env takes -u before the settings
        env "${program_env[@]}" "$PROGRAM" >/dev/null 2>&1 &
        program_pid=$!
        sleep 4
    else
        start_program
        focus_main
    fi
}

mkdir -p "$OUTPUT_DIR/probe"
rm -f "$OUTPUT_DIR/probe"/*
program_env=(QUORVANE_DESKTOP_PROBE="$OUTPUT_DIR/probe" QUORVANE_PLATFORM=desktop)
figures=$OUTPUT_DIR/figures.txt
case $mode in
rest | rest-wayland)
    # The idle window first: the program's window, the newer, takes the keyboard focus.
    if [ "$mode" = rest-wayland ]; then
        start_wayland
        server_pid=$wm_pid
        env "${wayland_env[@]}" "$IDLE" >/dev/null 2>&1 &
    else
        start_desktop
        server_pid=$xvfb_pid
        "$IDLE" >/dev/null 2>&1 &
    fi
    idle_pid=$!
    start_program_on "${mode#rest}"
    sleep 3 # past the start-up of both
    if [ "$mode" = rest-wayland ]; then
        measure 20 program="$program_pid" weston="$server_pid" xserver="$xvfb_pid" idle_gtk="$idle_pid" >"$figures"
        sum_shares "$figures" program weston program_and_weston_share >>"$figures"
    else
        measure 20 program="$program_pid" xserver="$server_pid" idle_gtk="$idle_pid" >"$figures"
        sum_shares "$figures" program xserver program_and_xserver_share >>"$figures"
    fi
    cat "$figures"
    exit_by_menu
    # One Present at rest: finding that nothing changed, and nothing painted.
    awk '$1 == "present_median_us" {print "rest_present_median_us", $2} $1 == "paints" {print "paints", $2}' \
        "$OUTPUT_DIR/probe/frames.txt"
    ;;
held-x11 | held-wayland)
    if [ "$mode" = held-wayland ]; then start_wayland; else start_desktop; fi
    start_program_on "${mode#held}"
    seconds=5
    xdotool keydown d
    if [ "$mode" = held-wayland ]; then
        measure "$seconds" program="$program_pid" weston="$wm_pid" xserver="$xvfb_pid"
    else
        measure "$seconds" program="$program_pid" xserver="$xvfb_pid"
    fi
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
