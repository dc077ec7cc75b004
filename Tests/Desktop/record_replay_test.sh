#!/usr/bin/env bash
# A session recorded on the desktop and replayed headless, frame for frame.
#
#   record_replay_test.sh DISPLAY_NUMBER PROGRAM OUTPUT_DIR
#
# The program runs in a private X server with QUORVANE_RECORD and QUORVANE_LAST_FRAME set and is
# driven like a user drives it: held letter and keypad keys, Enter, File > New Chain with typed
# lengths and OK, a second New Chain left with Escape, the debug console opened and closed, How
# To dismissed, then the close box. The recorded script is then replayed headless on the virtual
# clock. The replay must print the same solve traces and New Chain lines as the desktop console
# showed, and its last frame (QUORVANE_LAST_FRAME) must be pixel for pixel the desktop run's last
# back buffer, as the desktop's test-only probe (QUORVANE_DESKTOP_PROBE) wrote it, not as the
# screen shows it. The desktop run's own QUORVANE_LAST_FRAME must agree with its probe.
set -u
DESKTOP_DISPLAY=$1
PROGRAM=$2
OUTPUT_DIR=$3/record_replay
# shellcheck source=../../Harness/desktop_session.sh
source "$(dirname "$0")/../../Harness/desktop_session.sh"

recording="$OUTPUT_DIR/session.script"
desktop_frame="$OUTPUT_DIR/desktop-last-frame.png"
desktop_probe="$OUTPUT_DIR/desktop-probe"
replay_frame="$OUTPUT_DIR/replay-last-frame.png"
replay_dir="$OUTPUT_DIR/replay"

# Holds a key (an xdotool key name) for $2 seconds in the main window.
hold() {
    focus_main
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    sleep 0.2
}

# Waits until the console shows at least $2 lines matching the pattern $1.
wait_for_count() {
    local pattern=$1 wanted=$2 deadline=$((SECONDS + 10))
    while :; do
        window_text=$(selected_text_of "$console")
        [ "$(grep -cE -- "$pattern" <<<"$window_text")" -ge "$wanted" ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.3
    done
}

# The lines of a transcript that a replay must give again: the solver's six trace lines and the
# New Chain lines (not the solve times, which depend on the clock).
solve_lines() {
    grep -E '^(First rotation angle onto XZ plane|Rotation of first link along Y axis|Rotation of second link from first along Y axis|Position of Link 1 Start|Position of Link 1 End and Link 2 Start|Position of Link 2 End|New Chain; )' "$1"
}

start_desktop
rm -rf "$recording" "$replay_dir" "$desktop_probe" "$OUTPUT_DIR"/*.script
mkdir -p "$desktop_probe"
program_env=(QUORVANE_RECORD="$recording" QUORVANE_LAST_FRAME="$desktop_frame" QUORVANE_DESKTOP_PROBE="$desktop_probe")
start_program

# Held past the keyboard's auto-repeat delay, so that repeats are recorded too.
hold i 1.2
hold KP_Home 0.8 # the keypad's 7 with Num Lock on: the target moves up

choose_menu_item 1 2
console=$(wait_window "^Quorvane Debug Console\$" 10) || fail "the debug console did not open"
focus_main
xdotool key Return
wait_for_count "^Quorvane Algorithm Time" 1 || fail "no solve after Enter"
hold j 0.5
focus_main
xdotool key KP_Enter
wait_for_count "^Quorvane Algorithm Time" 2 || fail "no solve after the keypad's Enter"

open_new_chain 1.25 0.75
xdotool key Return
wait_until 5 window_gone "'^New Chain\$'" || fail "Enter did not close the dialog"
wait_for_count "^New Chain; Link 1 Length: 1\.250000, Link 2 Length: 0\.750000" 1 ||
    fail "the console does not show the new chain"
focus_main
xdotool key Return
wait_for_count "^Quorvane Algorithm Time" 3 || fail "no solve of the new chain"

open_new_chain 2 2
xdotool key Escape
wait_until 5 window_gone "'^New Chain\$'" || fail "Escape did not close the dialog"
wait_for_count "^New Chain; Link 1 Length: 1\.250000, Link 2 Length: 0\.750000" 2 ||
    fail "the console does not show the unchanged chain after Escape"
printf '%s\n' "$window_text" >"$OUTPUT_DIR/desktop-console.txt"
log "the desktop console shows $(grep -c '^Quorvane Algorithm Time' "$OUTPUT_DIR/desktop-console.txt") solves"

choose_menu_item 1 3
wait_until 5 window_gone "'^Quorvane Debug Console\$'" || fail "Close Debug Console left the window"

choose_menu_item 2 1
box=$(wait_window "^How To\$" 10) || fail "the How To box did not open"
sleep 0.3
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
wait_until 5 window_gone "'^How To\$'" || fail "Enter did not close the How To box"

sleep 0.3
click_close_box "$main_window"
wait_exit 10 || fail "the close box did not end the program"
[ "$program_rc" -eq 0 ] || fail "exit code $program_rc after the close box"
[ -s "$desktop_frame" ] || fail "the desktop run left no last frame"
[ -s "$desktop_probe/last-frame.png" ] || fail "the desktop probe left no last frame"
log "recorded $(grep -vc '^#' "$recording") commands"

# What the recording must hold for this session.
for command in "^repeat I\$" "^up I\$" "^down NUMPAD7\$" "^menu ID_FILE_OPENDEBUGCONSOLE\$" "^down RETURN\$" "^type IDC_LINK1LENGTH 1\.25\$" \
    "^type IDC_LINK2LENGTH 0\.75\$" "^click 1\$" "^escape\$" "^menu ID_FILE_CLOSEDEBUGCONSOLE\$" "^menu ID_HELP_HOWTO\$" "^ok\$" "^close\$" "^frames [0-9]+\$"; do
    grep -qE -- "$command" "$recording" || fail "the recording has no line like '$command'"
done
head -n 1 "$recording" | grep -qE '^# Quorvane .*recorded on the desktop on [0-9]{4}-[0-9]{2}-[0-9]{2} ' ||
    fail "the recording does not open with its date and version"

QUORVANE_PLATFORM=headless QUORVANE_SCRIPT="$recording" QUORVANE_OUT="$replay_dir" QUORVANE_CLOCK=virtual \
    QUORVANE_LAST_FRAME="$replay_frame" timeout 120 "$PROGRAM" >"$OUTPUT_DIR/replay-stdout.txt" \
    2>"$OUTPUT_DIR/replay-stderr.txt"
replay_rc=$?
[ "$replay_rc" -eq 0 ] || fail "the replay ended with $replay_rc: $(cat "$OUTPUT_DIR/replay-stderr.txt")"

solve_lines "$OUTPUT_DIR/desktop-console.txt" >"$OUTPUT_DIR/desktop-solves.txt"
solve_lines "$replay_dir/console.txt" >"$OUTPUT_DIR/replay-solves.txt"
[ "$(wc -l <"$OUTPUT_DIR/desktop-solves.txt")" -eq 20 ] ||
    fail "the desktop console shows $(wc -l <"$OUTPUT_DIR/desktop-solves.txt") trace and New Chain lines, not 20"
diff -u "$OUTPUT_DIR/desktop-solves.txt" "$OUTPUT_DIR/replay-solves.txt" >"$OUTPUT_DIR/solves.diff" ||
    fail "the replay's solves differ from the desktop's: $(cat "$OUTPUT_DIR/solves.diff")"
log "the replay gives the same three solves and two New Chain lines"

# Pixels that differ between two pictures (ImageMagick's absolute error count).
differing() { compare -metric AE "$1" "$2" "$3" 2>&1 >/dev/null; }
count=$(differing "$desktop_probe/last-frame.png" "$replay_frame" "$OUTPUT_DIR/frames-diff.png")
[ "$count" = 0 ] || fail "the replay's last frame differs from the desktop's back buffer in $count pixels"
count=$(differing "$desktop_probe/last-frame.png" "$desktop_frame" "$OUTPUT_DIR/desktop-frames-diff.png")
[ "$count" = 0 ] || fail "the desktop's QUORVANE_LAST_FRAME differs from its back buffer in $count pixels"
log "the replay's last frame is the desktop's back buffer, pixel for pixel"
log "record_replay passed"
