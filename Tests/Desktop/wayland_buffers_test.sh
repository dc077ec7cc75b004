#!/usr/bin/env bash
# The Wayland frames' buffer pool (desktop_wayland_buffers, a GoogleTest program) against weston's
# headless backend: a compositor with shared memory and no output window to look at.
#
#   wayland_buffers_test.sh KIND DISPLAY_NUMBER PROGRAM OUTPUT_DIR     (KIND: headless)
set -u
DESKTOP_DISPLAY=$2
PROGRAM=$3
OUTPUT_DIR=$4/wayland_buffers
# shellcheck source=../../Harness/desktop_session.sh
source "$(dirname "$0")/../../Harness/desktop_session.sh"

WAYLAND_BACKEND=headless-backend.so start_wayland
env "${wayland_env[@]}" "$PROGRAM" >"$OUTPUT_DIR/stdout.txt" 2>"$OUTPUT_DIR/stderr.txt"
rc=$?
cat "$OUTPUT_DIR/stdout.txt"
[ "$rc" -eq 0 ] || fail "the buffer pool's tests failed (exit code $rc)"
check_sanitizer_reports
log "the buffer pool's tests passed"
