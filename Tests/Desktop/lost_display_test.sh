#!/usr/bin/env bash
# The display going away under the running program: the private X server killed (X11), or weston
# killed (Wayland), with the main window alone or with New Chain open. The program must say so in
# one sentence naming the display, with none of GTK's own messages, end with exit code 3, and
# leave the last frame (QUORVANE_LAST_FRAME) and a recording (QUORVANE_RECORD) made of whole
# lines that replays headless to its end.
#
#   lost_display_test.sh KIND DISPLAY_NUMBER PROGRAM OUTPUT_DIR
#     KIND: x11, x11_dialog, wayland or wayland_dialog
set -u
kind=$1
DESKTOP_DISPLAY=$2
PROGRAM=$3
OUTPUT_DIR=$4/lost_display_$kind
# shellcheck source=../../Harness/desktop_session.sh
source "$(dirname "$0")/../../Harness/desktop_session.sh"

display_lost_code=3
records=(QUORVANE_LAST_FRAME="$OUTPUT_DIR/last-frame.png" QUORVANE_RECORD="$OUTPUT_DIR/session.script")

case $kind in
x11 | x11_dialog)
    start_desktop
    rm -f "$OUTPUT_DIR/last-frame.png" "$OUTPUT_DIR/session.script"
    program_env=("${records[@]}")
    start_program
    focus_main
    xdotool key d # a key for the recording
    if [ "$kind" = x11_dialog ]; then
        choose_menu_item 1 1
        wait_window "^New Chain\$" 10 >/dev/null || fail "File, New Chain opened no dialog"
    fi
    display_named="the display :$DESKTOP_DISPLAY"
    victim=$xvfb_pid
    ;;
wayland | wayland_dialog)
    start_wayland
    rm -f "$OUTPUT_DIR/last-frame.png" "$OUTPUT_DIR/session.script"
    env "${wayland_env[@]}" "${records[@]}" "$PROGRAM" >"$OUTPUT_DIR/stdout.txt" 2>"$OUTPUT_DIR/stderr.txt" &
    program_pid=$!
    wait_until 30 "import -window root '$OUTPUT_DIR/probe.png' 2>/dev/null && ${probe[*]} scene '$OUTPUT_DIR/probe.png'" ||
        fail "the program's window did not appear"
    sleep 1
    press d # a key for the recording: the new window has the keyboard
    if [ "$kind" = wayland_dialog ]; then
        before=$(shot before-dialog)
        take_menu_item 1 1
        sleep 1.5
        [ "$("${probe[@]}" diff "$before" "$(shot dialog)" 0,0,1260,1000 0,0,1024,768)" -ge 3000 ] ||
            fail "File, New Chain opened no dialog"
    fi
    display_named="the Wayland display $WAYLAND_SOCKET_NAME"
    victim=$wm_pid
    ;;
*) fail "no kind named $kind" ;;
esac

sleep 0.5
kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its display went away"
log "ending the display server (pid $victim)"
kill -9 "$victim"
wait_exit 15 || fail "the program did not end when its display went away"
log "exit code $program_rc"
[ "$program_rc" -eq "$display_lost_code" ] || fail "exit code $program_rc, not $display_lost_code"

sentence="quorvane: the connection to $display_named was lost, so the program ends."
[ "$(cat "$OUTPUT_DIR/stderr.txt")" = "$sentence" ] || {
    sed 's/^/  stderr: /' "$OUTPUT_DIR/stderr.txt" >&2
    fail "standard error is not the one sentence '$sentence'"
}
log "said: $sentence"

[ "$(identify -format '%wx%h' "$OUTPUT_DIR/last-frame.png" 2>/dev/null)" = 1024x768 ] ||
    fail "no 1024 x 768 last frame was written"
recording=$OUTPUT_DIR/session.script
[ -s "$recording" ] || fail "no recording was written"
[ -z "$(tail -c 1 "$recording")" ] || fail "the recording ends in a line cut short"
grep -qx "down D" "$recording" || fail "the recording lacks the key pressed before the display went away"
if [[ $kind == *_dialog ]]; then
    grep -qx "menu ID_FILE_NEWCHAIN" "$recording" || fail "the recording lacks File, New Chain"
fi
QUORVANE_PLATFORM=headless QUORVANE_SCRIPT="$recording" QUORVANE_CLOCK=virtual QUORVANE_OUT="$OUTPUT_DIR/replay" \
    timeout 60 "$PROGRAM" >"$OUTPUT_DIR/replay.txt" 2>&1 || fail "the recording does not replay: $(cat "$OUTPUT_DIR/replay.txt")"
log "the last frame and a whole recording were written, and it replays"
check_sanitizer_reports
log "lost display ($kind) passed"
