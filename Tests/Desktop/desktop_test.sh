#!/usr/bin/env bash
# One desktop scenario of the program in a real X server, driven like a user drives it (keys
# and the menu) and checked by screenshots and pixel probes.
#
#   desktop_test.sh SCENARIO DISPLAY_NUMBER PROGRAM OUTPUT_DIR
#
# Where things are drawn, in the 1024 x 768 frame: the camera starts at (0, 0, -2) looking at
# the origin, with a 45 degree vertical field of view, so a point (x, y, z) lands at
# (512 + 927 x / (z + 2), 384 - 927 y / (z + 2)): 927 is 384 / tan 22.5 degrees, and also
# 512 / tan 22.5 degrees / 1.3333, the aspect ratio. The first chain runs along +X with
# spheres (radius 0.05) at the origin (512, 384), the joint (1, 0, 0) -> (975, 384) and the end
# (2, 0, 0), off the right edge; the target (0.5, 0, 0.5) is at (697, 384). Everything lies on the
# row y = 384, so the boxes that look for spheres stop just above that row, clear of the lines.
set -u
scenario=$1
DESKTOP_DISPLAY=$2
PROGRAM=$3
OUTPUT_DIR=$4/$scenario
# shellcheck source=../../Harness/desktop_session.sh
source "$(dirname "$0")/../../Harness/desktop_session.sh"

joint_box="955,362,995,379"
target_box="672,360,722,379"
half_joint_box="722,362,766,379" # where the joint of a chain of lengths 0.5 and 0.5 is: (744, 384)
text_box="0,0,520,260"

scenario_window() {
    local title
    title=$(xdotool getwindowname "$main_window")
    [ "$title" = "Quorvane - Orlenby - Engineering Test" ] || fail "title is '$title'"
    local rect x y w h
    rect=$(window_rect "$main_window")
    read -r x y w h <<<"$rect"
    local frame
    frame=$(xprop -id "$main_window" _NET_FRAME_EXTENTS | sed 's/.*= //;s/,//g')
    local left right top bottom
    read -r left right top bottom <<<"$frame"
    local outer_w=$((w + left + right)) outer_h=$((h + top + bottom))
    log "outer size ${outer_w}x${outer_h}, content ${w}x${h}"
    [ "$outer_w" -ge 1014 ] && [ "$outer_w" -le 1034 ] || fail "outer width $outer_w is not about 1024"
    [ "$outer_h" -ge 758 ] && [ "$outer_h" -le 778 ] || fail "outer height $outer_h is not about 768"
    xprop -id "$main_window" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the window can be maximised"
    xprop -id "$main_window" _NET_WM_ALLOWED_ACTIONS | grep -q RESIZE && fail "the window can be resized"
    xprop -id "$main_window" _NET_WM_ALLOWED_ACTIONS | grep -q MINIMIZE || fail "the window cannot be minimised"

    local file client
    file=$(shot main-window)
    client=$(client_of "$file")
    log "client area $client"
    local menu_height=$(($(echo "$client" | cut -d, -f2) - y))
    [ "$menu_height" -ge 15 ] || fail "no menu bar above the client area ($menu_height pixels)"
    # The menu bar: light, with dark text (the labels File and Help).
    local dark
    dark=$("${probe[@]}" count "$file" "$x,$y,120,$menu_height" "0,0,1024,768" background)
    [ "$dark" -eq 0 ] || fail "the menu bar shows the scene's background"
    expect_at_least "background in the scene" "$(count "$file" 600,500,1000,740 background)" 1000
    expect_at_least "green Y axis" "$(count "$file" 500,120,524,360 green)" 40
    expect_at_least "sphere at the start point" "$(count "$file" 480,350,545,379 white)" 10
    expect_at_least "sphere at the joint" "$(count "$file" "$joint_box" white)" 10
    expect_at_least "sphere at the target" "$(count "$file" "$target_box" white)" 10
    expect_at_least "controls text" "$(count "$file" "$text_box" white)" 800
    expect_at_least "chain line" "$(count "$file" 560,380,940,389 white)" 200

    # The X axis lies under the unsolved chain, and the Z axis points away from the camera: solved,
    # and seen from above and from the side (R and D held), both show.
    focus_main
    xdotool key Return
    xdotool keydown r keydown d
    sleep 0.6
    xdotool keyup r keyup d
    expect_eventually camera-moved "red X axis" 0,0,1024,768 red at_least 40
    file=$(ls "$OUTPUT_DIR"/*-camera-moved.png)
    expect_at_least "blue Z axis" "$(count "$file" 0,0,1024,768 blue)" 20
}

scenario_solve() {
    local before after
    before=$(shot before-enter)
    expect_at_least "sphere at the joint before Enter" "$(count "$before" "$joint_box" white)" 10
    focus_main
    xdotool key KP_Enter # the keypad's Enter solves like the main one
    # Solved, the joint is at (0.911, 0, -0.411), off the right edge: its sphere has gone, and
    # the end's sphere is on the target.
    expect_eventually after-enter "sphere at the old joint after Enter" "$joint_box" white at_most 2
    after=$(ls "$OUTPUT_DIR"/*-after-enter.png)
    expect_at_least "end sphere on the target" "$(count "$after" "$target_box" white)" 10
    expect_at_least "changed pixels at the joint" "$(diff_count "$before" "$after" "$joint_box")" 10
}

scenario_keypad() {
    local before after
    focus_main
    before=$(shot before-keypad)
    # The keypad's 7 key is sent as its plain keysym, KP_Home: with Num Lock on the X server makes
    # it KP_7 (xdotool would toggle Num Lock itself to produce KP_7). Held, it moves the target up.
    xdotool keydown KP_Home
    sleep 1.5
    xdotool keyup KP_Home
    after=$(settle keypad7-held 600,0,800,379)
    expect_at_most "target sphere left its place" "$(count "$after" "$target_box" white)" 2
    expect_at_least "target sphere above its place" "$(count "$after" 672,100,722,350 white)" 10
    # Num Lock off: the same key is Home, which the program does not use; the target stays.
    xdotool key Num_Lock
    sleep 0.2
    xdotool keydown KP_Home
    sleep 0.6
    xdotool keyup KP_Home
    local moved
    moved=$(settle keypad-home-held 600,0,800,379)
    expect_at_most "target moved with Num Lock off" "$(diff_count "$after" "$moved" 600,0,800,379)" 5
    xdotool key Num_Lock
}

scenario_letter_case() {
    focus_main
    # Caps Lock on: the I key still gives the code of I, and held, it lifts the start point (+Y).
    xdotool key Caps_Lock
    xdotool keydown i
    sleep 1.5
    xdotool keyup i
    xdotool key Caps_Lock
    expect_eventually start-lifted "start sphere left the origin" 480,350,545,379 white at_most 2
    local lifted
    lifted=$(ls "$OUTPUT_DIR"/*-start-lifted.png)
    expect_at_least "start sphere above the origin" "$(count "$lifted" 480,100,545,345 white)" 10
    # Shift held: K still gives the code of K, which lowers it back (-Y).
    xdotool keydown shift keydown k
    sleep 1.5
    xdotool keyup k keyup shift
    expect_eventually start-lowered "start sphere back near the origin" 480,340,545,379 white at_least 10
    # Alt held: I comes as a system key, which the default processing takes; the start stays.
    local resting moved
    resting=$(settle start-resting 400,0,640,379)
    xdotool keydown alt keydown i
    sleep 1.0
    xdotool keyup i keyup alt
    moved=$(settle start-after-alt 400,0,640,379)
    expect_at_most "start point moved by Alt+I" "$(diff_count "$resting" "$moved" 400,0,640,379)" 5
}

scenario_new_chain() {
    local before after
    before=$(shot before-new-chain)
    expect_at_most "no joint at 0.5 before" "$(count "$before" "$half_joint_box" white)" 2
    open_new_chain 0.5 0.5
    shot new-chain-dialog >/dev/null
    xdotool key Return
    wait_until 5 window_gone "'^New Chain\$'" || fail "Enter did not close the dialog"
    expect_eventually after-new-chain "joint sphere of the new chain" "$half_joint_box" white at_least 10
    after=$(ls "$OUTPUT_DIR"/*-after-new-chain.png)
    expect_at_least "end sphere of the new chain" "$(count "$after" "$joint_box" white)" 10
}

scenario_new_chain_cancel() {
    local before after
    before=$(shot before-new-chain)
    open_new_chain 0.5 0.5
    xdotool key Escape
    wait_until 5 window_gone "'^New Chain\$'" || fail "Escape did not close the dialog"
    after=$(settle after-escape 0,0,1024,768)
    expect_at_most "joint of a chain after Escape" "$(count "$after" "$half_joint_box" white)" 2
    expect_at_least "the old joint after Escape" "$(count "$after" "$joint_box" white)" 10
    # The dialog's close box cancels too.
    open_new_chain 0.5 0.5
    click_close_box "$dialog"
    wait_until 5 window_gone "'^New Chain\$'" || fail "the close box did not close the dialog"
    after=$(settle after-close-box 0,0,1024,768)
    expect_at_most "joint of a chain after the close box" "$(count "$after" "$half_joint_box" white)" 2
}

# The console scenario runs in a German locale when one can be made: the decimal comma must not
# reach the program's printf and atof (GTK must leave LC_NUMERIC alone).
prepare_console() {
    mkdir -p "$OUTPUT_DIR/locale"
    if localedef -i de_DE -f UTF-8 "$OUTPUT_DIR/locale/de_DE.UTF-8" >/dev/null 2>&1; then
        program_env=(LOCPATH="$OUTPUT_DIR/locale" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8)
        log "running in the de_DE.UTF-8 locale"
    fi
}

scenario_console() {
    choose_menu_item 1 2
    local console
    console=$(wait_window "^Quorvane Debug Console\$" 10) || fail "the debug console did not open"
    focus_main
    xdotool key Return
    wait_for_text "$console" "^Quorvane Algorithm Time: [0-9]+ milliseconds$" ||
        fail "the console shows no algorithm time after Enter"
    shot console-after-enter >/dev/null
    local text=$window_text
    printf '%s\n' "$text" >"$OUTPUT_DIR/console.txt"
    local line
    for line in "^First rotation angle onto XZ plane: -?0\.000000$" \
        "^Rotation of first link along Y axis: -0\.424031$" \
        "^Rotation of second link from first along Y axis: 2\.418858$" \
        "^Position of Link 1 Start: \(-?0\.000000, -?0\.000000, -?0\.000000\)$" \
        "^Position of Link 1 End and Link 2 Start: \(0\.911438, -?0\.000000, -0\.411438\)$" \
        "^Position of Link 2 End: \(0\.500000, -?0\.000000, 0\.500000\)$"; do
        grep -qE -- "$line" <<<"$text" || fail "the console does not show a line like '$line'"
    done
    log "console shows the trace and the time"

    # Enter held past the keyboard's auto-repeat delay still solves once: the repeats arrive as
    # further key-downs without key-ups.
    local solves_before solves_after
    solves_before=$(grep -c "^Quorvane Algorithm Time" <<<"$text")
    focus_main
    xdotool keydown Return
    sleep 1.5
    xdotool keyup Return
    local deadline=$((SECONDS + 10))
    while :; do
        text=$(selected_text_of "$console")
        solves_after=$(grep -c "^Quorvane Algorithm Time" <<<"$text")
        [ "$solves_after" -le "$solves_before" ] && [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.3
    done
    sleep 0.5 # a second solve would show by now
    text=$(selected_text_of "$console")
    solves_after=$(grep -c "^Quorvane Algorithm Time" <<<"$text")
    [ "$solves_after" -eq $((solves_before + 1)) ] ||
        fail "holding Enter solved $((solves_after - solves_before)) times, not once"
    log "holding Enter solved once"

    # New Chain prints the lengths, with a decimal point.
    open_new_chain 0.5 2
    xdotool key Return
    wait_until 5 window_gone "'^New Chain\$'" || fail "Enter did not close the dialog"
    wait_for_text "$console" "New Chain; Link 1 Length: 0\.500000, Link 2 Length: 2\.000000" ||
        fail "the console does not show the new chain's lengths"
    log "the console shows the new chain's lengths"

    # Close Debug Console removes the window; the program goes on.
    choose_menu_item 1 3
    wait_until 5 window_gone "'^Quorvane Debug Console\$'" || fail "Close Debug Console left the window"
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended with the console"
    # Opened again, then its close box ends the whole program at once.
    choose_menu_item 1 2
    console=$(wait_window "^Quorvane Debug Console\$" 10) || fail "the debug console did not open again"
    click_close_box "$console"
    wait_exit 10 || fail "closing the console did not end the program"
    log "closing the console ended the program (exit code $program_rc)"
}

# The console's close box ends the program whatever is open (as on Windows, where the console is
# a window of its own that no dialog disables): exit code 58, recorded as console-close.
close_console_over() {
    local opened=$1
    choose_menu_item 1 2
    local console
    console=$(wait_window "^Quorvane Debug Console\$" 10) || fail "the debug console did not open"
    focus_main
    if [ "$opened" = "New Chain" ]; then
        choose_menu_item 1 1
    else
        choose_menu_item 2 2
    fi
    wait_window "^$opened\$" 10 >/dev/null || fail "the $opened window did not open"
    sleep 0.3
    click_close_box "$console"
    wait_exit 10 || fail "the console's close box did nothing while $opened was open"
    [ "$program_rc" -eq 58 ] || fail "closing the console over $opened ended with $program_rc, not 58"
    local last
    last=$(grep -v '^#' "$OUTPUT_DIR/session.script" | tail -n 1)
    [ "$last" = "console-close" ] || fail "the recording ends in '$last', not console-close"
    log "the console's close box over $opened ended the program with 58, recorded"
}
prepare_console_close_over_new_chain() { program_env=(QUORVANE_RECORD="$OUTPUT_DIR/session.script"); }
scenario_console_close_over_new_chain() { close_console_over "New Chain"; }
prepare_console_close_over_about() { program_env=(QUORVANE_RECORD="$OUTPUT_DIR/session.script"); }
scenario_console_close_over_about() { close_console_over "About"; }

check_message_box() {
    local title=$1 menu_item=$2
    shift 2
    choose_menu_item 2 "$menu_item"
    local box
    box=$(wait_window "^$title\$" 10) || fail "the $title box did not open"
    sleep 0.3
    shot "$(tr ' ' '-' <<<"$title")-box" >/dev/null
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    # Ctrl+C copies the box's text (its caption first, as on Windows) once the box has the focus.
    local text deadline=$((SECONDS + 10))
    while :; do
        xdotool key ctrl+c
        sleep 0.3
        text=$(clipboard_text)
        grep -qF -- "$title" <<<"$text" && break
        [ "$SECONDS" -lt "$deadline" ] || fail "Ctrl+C did not copy the $title box's text"
        xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    done
    printf '%s\n' "$text" >"$OUTPUT_DIR/$title.txt"
    local expected
    for expected in "$@"; do
        grep -qF -- "$expected" <<<"$text" || fail "the $title box does not say '$expected'"
    done
    xdotool key Return
    wait_until 5 window_gone "'^$title\$'" || fail "Enter did not close the $title box"
    log "$title box shows its text"
}

scenario_about() {
    check_message_box About 2 "Quorvane Engineer Test" "Author: Orlenby" "Uses DirectX SDK (June 2010)" \
        "I do not show the links if I cannot find a solution."
}

scenario_how_to() {
    check_message_box "How To" 1 "Menu:" "File -> New Chain - Open a dialog box to create a new chain of inputted lengths" \
        "The target moves using the keys: NumPad1, NumPad2, NumPad4, NumPad6, NumPad7, NumPad8" \
        "Press Enter to solve the chain."
}

scenario_close_box() {
    click_close_box "$main_window"
    wait_exit 10 || fail "the close box did not end the program"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after the close box"
    log "the close box ended the program with exit code 0"
}

scenario_exit_menu() {
    choose_menu_item 1 4
    wait_exit 10 || fail "File, Exit did not end the program"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after File, Exit"
    log "File, Exit ended the program with exit code 0"
}

# Every presented frame reaches the window before the program's next frame begins, and a key
# press shows in the very next frame: read back from the desktop's test-only probe
# (QUORVANE_DESKTOP_PROBE, Portable/backends/gtk_probe.h), which counts the frames presented,
# the frames painted and the frames still unpainted when the next frame began.
prepare_frames() {
    mkdir -p "$OUTPUT_DIR/probe"
    rm -f "$OUTPUT_DIR/probe"/*
    program_env=(QUORVANE_DESKTOP_PROBE="$OUTPUT_DIR/probe")
}

probe_value() { awk -v name="$1" '$1 == name {print $2}' "$OUTPUT_DIR/probe/frames.txt"; }

scenario_frames() {
    focus_main
    sleep 1
    xdotool key Return # solves: the chain moves
    sleep 0.5
    xdotool key d # the camera turns one step
    sleep 0.5
    xdotool keydown a
    sleep 1
    xdotool keyup a
    sleep 0.5
    click_close_box "$main_window"
    wait_exit 10 || fail "the close box did not end the program"
    local report="$OUTPUT_DIR/probe/frames.txt"
    [ -s "$report" ] || fail "the desktop probe wrote no report"
    cat "$report"
    local presented painted late
    presented=$(probe_value presented)
    painted=$(probe_value painted)
    late=$(probe_value late)
    [ "$presented" -ge 100 ] || fail "only $presented frames were presented"
    [ "$painted" -ge $((presented - 1)) ] || fail "$painted of $presented presented frames were painted"
    [ "$late" -le 1 ] || fail "$late frames were not yet painted when the next frame began"
    log "$painted of $presented frames painted, $late late"
    # Return (13) and D (68): the frame after the one shown at the press differs from it and was
    # on the window in time.
    local vk frame checksum after
    for vk in 13 68; do
        read -r frame checksum <<<"$(awk -v vk="$vk" '$1 == "key" && $2 == vk {print $4, $6; exit}' "$report")"
        [ -n "$frame" ] || fail "the probe saw no press of key $vk"
        after=$(awk -v n=$((frame + 1)) '$1 == "frame" && $2 == n' "$report")
        [ -n "$after" ] || fail "no frame followed the press of key $vk"
        [ "$(awk '{print $4}' <<<"$after")" != "$checksum" ] ||
            fail "the frame after the press of key $vk shows the scene unchanged"
        [ "$(awk '{print $6, $8}' <<<"$after")" = "1 0" ] ||
            fail "the frame after the press of key $vk was not painted in time: $after"
    done
    log "each key press changed the next frame, painted in time"
    # The probe's copy of the last frame: the unscaled back buffer.
    [ "$(identify -format '%wx%h' "$OUTPUT_DIR/probe/last-frame.png" 2>/dev/null)" = 1024x768 ] ||
        fail "the probe kept no 1024 x 768 last frame"
}

# A held key moves the picture at the program's pace: one frame every 17 ms of the clock (58.8
# a second), every one of them painted, whatever the clock does while the program waits.
prepare_held_key_pace() { prepare_frames; }

scenario_held_key_pace() {
    focus_main
    sleep 1
    local before during
    before=$(shot before-d)
    xdotool keydown d
    sleep 2
    during=$(shot d-held)
    xdotool keyup d
    sleep 0.3
    expect_at_least "scene moved while D was held" "$(diff_count "$before" "$during" 0,0,1024,768)" 500
    click_close_box "$main_window"
    wait_exit 10 || fail "the close box did not end the program"
    local presented painted span
    presented=$(probe_value presented)
    painted=$(probe_value painted)
    span=$(probe_value span_us)
    [ "$presented" -ge 100 ] && [ "$span" -gt 0 ] || fail "only $presented frames were presented in $span us"
    [ "$painted" -ge $((presented - 1)) ] || fail "$painted of $presented presented frames were painted"
    # Frames per second times 10, from the first Present to the last.
    local pace=$(((presented - 1) * 10000000 / span))
    log "$presented frames in $((span / 1000)) ms: $((pace / 10)).$((pace % 10)) a second, $painted painted"
    [ "$pace" -le 590 ] || fail "frames came faster than the program's pace"
    [ "$pace" -ge 550 ] || fail "frames came slower than the program's pace"
}

# With the pointer off the window, the shot of the scene once it rests (rest_shot, and its client
# area rest_client); then the close box ends the program, and its probe writes the last frame.
shoot_at_rest_then_close() {
    xdotool mousemove 0 0
    rest_shot=$(settle at-rest 0,0,1024,768)
    rest_client=$(client_of "$rest_shot")
    click_close_box "$main_window"
    wait_exit 10 || fail "the close box did not end the program"
}

# Frames painted in part (only what changed) add up to the whole picture: after D and Enter,
# the client area shows the last frame exactly, as the desktop's probe kept it.
prepare_painted_in_part() { prepare_frames; }

scenario_painted_in_part() {
    focus_main
    xdotool keydown d
    sleep 1.5
    xdotool keyup d
    xdotool keydown Return
    sleep 0.1
    xdotool keyup Return
    xdotool keydown r
    sleep 1
    xdotool keyup r
    shoot_at_rest_then_close
    local mismatched
    mismatched=$("${probe[@]}" frame-mismatch "$rest_shot" "$rest_client" "$OUTPUT_DIR/probe/last-frame.png")
    expect_at_most "screen pixels unlike the last frame" "$mismatched" 0
}

# The frame squashed into the client area keeps its one-pixel lines: with the axes slanted
# (slant_the_axes) every pixel of the red X axis and of the green Y axis is shown on the screen,
# as the desktop's probe kept the last frame.
prepare_squashed_lines() { prepare_frames; }

scenario_squashed_lines() {
    focus_main
    slant_the_axes
    shoot_at_rest_then_close
    check_lines_kept "$rest_shot" "$rest_client" "$OUTPUT_DIR/probe/last-frame.png"
}

# The debug console opens wholly inside the screen's work area.
check_console_inside() {
    choose_menu_item 1 2
    local console
    console=$(wait_window "^Quorvane Debug Console\$" 10) || fail "the debug console did not open"
    sleep 0.5
    shot console-open >/dev/null
    local x y w h ax ay aw ah
    read -r x y w h <<<"$(outer_rect "$console")"
    read -r ax ay aw ah <<<"$(work_area)"
    log "console at $x,$y size ${w}x${h} (frame included); work area $ax,$ay ${aw}x${ah}"
    [ "$x" -ge "$ax" ] && [ "$y" -ge "$ay" ] && [ $((x + w)) -le $((ax + aw)) ] && [ $((y + h)) -le $((ay + ah)) ] ||
        fail "the console lies outside the work area"
    # Room for 80 columns of its text: at least 80 character widths of 6 pixels, the narrowest
    # legible monospace font.
    local cw
    read -r _ _ cw _ <<<"$(window_rect "$console")"
    [ "$cw" -ge 480 ] || fail "the console is only $cw pixels wide"
}

scenario_console_in_1024x768() { check_console_inside; }
scenario_console_in_1280x1024() { check_console_inside; }

# The New Chain dialog: each label's text and its edit's text have the same height and baseline.
scenario_dialog_text() {
    open_new_chain "Link 1" "Link 2"
    xdotool key Tab # the focus to OK: no text cursor in the edits
    sleep 0.3
    local file rect line row=0
    file=$(shot dialog-text)
    rect=$(window_rect "$dialog")
    local lines
    # shellcheck disable=SC2086
    lines=$("${probe[@]}" dialog-text "$file" $rect) || fail "no label and edit text found in the dialog"
    [ "$(wc -l <<<"$lines")" -eq 2 ] || fail "expected two edit fields, found: $lines"
    while read -r label_top label_base edit_top edit_base; do
        row=$((row + 1))
        log "row $row: label rows $label_top-$label_base, edit rows $edit_top-$edit_base"
        local height_gap=$(((label_base - label_top) - (edit_base - edit_top)))
        local base_gap=$((label_base - edit_base))
        [ "${height_gap#-}" -le 1 ] || fail "row $row: label and edit text heights differ by $height_gap pixels"
        [ "${base_gap#-}" -le 1 ] || fail "row $row: label and edit baselines differ by $base_gap pixels"
    done <<<"$lines"
    xdotool key Escape
    wait_until 5 window_gone "'^New Chain\$'" || fail "Escape did not close the dialog"
}

# Not the program: a test program of the console window, which checks itself.
scenario_console_flood() {
    timeout 90 "$PROGRAM" >"$OUTPUT_DIR/console_flood.txt" 2>&1
    local rc=$?
    cat "$OUTPUT_DIR/console_flood.txt"
    cp "$OUTPUT_DIR/console_flood.txt" "$OUTPUT_DIR/stderr.txt"
    check_sanitizer_reports
    [ "$rc" -eq 0 ] || fail "the console flood test ended with $rc"
}

declare -F "scenario_$scenario" >/dev/null || fail "no scenario named $scenario"
# A scenario named for a screen size runs on a screen of that size.
if [[ $scenario =~ _([0-9]+x[0-9]+)$ ]]; then DESKTOP_SCREEN=${BASH_REMATCH[1]}; fi
start_desktop
if [ "$scenario" = console_flood ]; then
    scenario_console_flood
    log "$scenario passed"
    exit 0
fi
if declare -F "prepare_$scenario" >/dev/null; then "prepare_$scenario"; fi
start_program
"scenario_$scenario"
if [ -n "$program_pid" ]; then
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended during the scenario"
    # Ended as a user ends it, so that its teardown runs (and, in the sanitizer build, the leak check).
    click_close_box "$main_window"
    wait_exit 30 || fail "the close box did not end the program after the scenario"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after the scenario"
fi
check_sanitizer_reports
log "$scenario passed"
