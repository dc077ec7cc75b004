#!/usr/bin/env bash
# A frame identical to the one on the screen is not painted, and a frame that differs from it in
# one pixel is, on X11 (openbox) or on Wayland (weston): desktop_present_changes checks the
# window's paints (and, on X11, the X server's damage reports), this script that the pixel
# reaches the screen only with the frame that has it.
#
#   present_changes_test.sh KIND DISPLAY_NUMBER PRESENT_CHANGES_PROGRAM OUTPUT_DIR
#
# KIND: x11 or wayland, or x11_scale2 or wayland_scale2 for a HiDPI screen at scale 2
# (GDK_SCALE=2 on X11, an output of scale 2 on Wayland), where the pixel shows as a 2 x 2 block
# at least.
set -u
kind=$1
DESKTOP_DISPLAY=$2
PROGRAM=$3
OUTPUT_DIR=$4/present_changes_$kind
# shellcheck source=../../Harness/desktop_session.sh
source "$(dirname "$0")/../../Harness/desktop_session.sh"

scale=1
if [[ $kind == *_scale2 ]]; then
    scale=2
    kind=${kind%_scale2}
fi
program_env=()
if [ "$kind" = wayland ]; then
    # weston's window, 1260 x 1000 at the scale, must fit on the screen.
    [ "$scale" -eq 1 ] || DESKTOP_SCREEN=2600x2100
    WAYLAND_SCALE=$scale start_wayland
    program_env=("${wayland_env[@]}")
else
    start_desktop
    [ "$scale" -eq 1 ] || program_env=(GDK_SCALE="$scale")
fi
mkdir -p "$OUTPUT_DIR/probe"
input="$OUTPUT_DIR/input"
rm -f "$input"
mkfifo "$input"
env "${program_env[@]}" "$PROGRAM" "$OUTPUT_DIR/probe" <"$input" >"$OUTPUT_DIR/stdout.txt" 2>"$OUTPUT_DIR/stderr.txt" &
program_pid=$!
exec 3>"$input" # the program reads its go-aheads from here

magenta() { "${probe[@]}" colour-count "$1" 255 0 255; }

wait_until 20 "grep -qx identical '$OUTPUT_DIR/stdout.txt'" || fail "the identical frames were not shown"
file=$(shot identical)
[ "$(magenta "$file")" -eq 0 ] || fail "the magenta pixel shows before its frame"
echo >&3
wait_until 20 "grep -qx pixel '$OUTPUT_DIR/stdout.txt'" || fail "the one-pixel frame was not shown"
file=$(shot pixel)
count=$(magenta "$file")
[ "$count" -ge $((scale * scale)) ] || fail "the one-pixel frame's magenta pixel shows as $count screen pixels"
log "the magenta pixel shows as $count screen pixels"
echo >&3
exec 3>&-
wait_exit 20 || fail "the test program did not end"
cat "$OUTPUT_DIR/stderr.txt"
[ "$program_rc" -eq 0 ] || fail "the test program found a fault (exit code $program_rc)"
check_sanitizer_reports
log "present_changes on $kind passed"
