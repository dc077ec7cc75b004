#!/usr/bin/env bash
# The program on a Wayland desktop: weston nested in a private X server (start_wayland), the
# program started with GDK_BACKEND=wayland and no DISPLAY of its own, driven with xdotool through
# weston's X window and checked by screenshots of it and by the desktop probe.
#
#   wayland_test.sh SCENARIO DISPLAY_NUMBER PROGRAM OUTPUT_DIR
#
#   session  a held key moves the picture in step with the frames; the menu opens from the
#            keyboard three times in a row; New Chain with typed lengths; the About box; the
#            console with the solver's trace; the close box; no GTK warning on standard error
#   no_seat  a compositor without input devices (weston's headless backend): the program runs
#            and GTK prints no warning
#   window   the window's size as the compositor knows it (its geometry) is the 1024 x 768 asked
#            for, the title bar that GTK draws included, and the title bar has a minimise box
#            beside the close box
#   kiosk    weston's kiosk shell on a 1024 x 600 output, smaller than the window: the program
#            runs in the size the shell gives it, with the frame scaled into what is left
#   squashed_lines
#            the frame squashed into the client area keeps the axes' one-pixel lines, slanted
#            across its rows (slant_the_axes)
set -u
scenario=$1
DESKTOP_DISPLAY=$2
PROGRAM=$3
OUTPUT_DIR=$4/wayland_$scenario
# shellcheck source=../../Harness/desktop_session.sh
source "$(dirname "$0")/../../Harness/desktop_session.sh"

half_joint_box="722,362,766,379" # the joint of a chain of lengths 0.5 and 0.5: (744, 384)
gtk_warning="(Gtk|Gdk|GLib|GLib-GObject|GLib-GIO|Pango|Atk)-(CRITICAL|WARNING)"

start_on_wayland() {
    mkdir -p "$OUTPUT_DIR/probe"
    rm -f "$OUTPUT_DIR/probe"/*
    env "${wayland_env[@]}" QUORVANE_DESKTOP_PROBE="$OUTPUT_DIR/probe" "$PROGRAM" \
        >"$OUTPUT_DIR/stdout.txt" 2>"$OUTPUT_DIR/stderr.txt" &
    program_pid=$!
}

# Pixels that differ between two shots inside the scene of the first.
scene_diff() { "${probe[@]}" diff "$1" "$2" "$scene" 0,0,1024,768; }

# Waits until a shot differs from $1 in at least $2 pixels anywhere on the screen (a window
# opened); keeps it under NAME $3.
wait_screen_change() {
    local before=$1 floor=$2 name=$3 deadline=$((SECONDS + 10)) file="$OUTPUT_DIR/probe.png" got
    while :; do
        import -window root "$file" 2>/dev/null
        got=$(compare -metric AE "$before" "$file" /dev/null 2>&1 | cut -d' ' -f1)
        [ "${got%.*}" -ge "$floor" ] 2>/dev/null && break
        [ "$SECONDS" -lt "$deadline" ] || fail "$name: the screen did not change"
        sleep 0.2
    done
    cp "$file" "$(shot_name "$name")"
}

scenario_session() {
    start_wayland
    start_on_wayland
    wait_until 30 "import -window root '$OUTPUT_DIR/probe.png' 2>/dev/null && ${probe[*]} scene '$OUTPUT_DIR/probe.png'" ||
        fail "the program's window did not appear"
    # The client area, once the window has been placed and painted in full (settle reads it).
    scene=$(scene_of "$OUTPUT_DIR/probe.png")
    CLIENT_AREA=$scene
    local rest
    rest=$(settle at-rest 0,0,1024,768)
    scene=$(scene_of "$rest")
    CLIENT_AREA=$scene
    log "client area $scene"
    expect_at_least "controls text" "$("${probe[@]}" count "$rest" "$scene" 0,0,520,260 white)" 800

    # New Chain with typed lengths: the new chain's joint shows.
    expect_at_most "no joint at 0.5 before" "$("${probe[@]}" count "$rest" "$scene" "$half_joint_box" white)" 2
    take_menu_item 1 1
    wait_screen_change "$rest" 3000 new-chain-dialog
    sleep 0.3
    press Tab
    press Tab
    xdotool type --delay 60 0.5
    press Tab
    xdotool type --delay 60 0.5
    sleep 0.2
    shot new-chain-typed >/dev/null
    press Return
    expect_eventually after-new-chain "joint sphere of the new chain" "$half_joint_box" white at_least 10
    focus_scene
    rest=$(shot after-new-chain-rest)

    # A held key: the picture follows, frame after frame.
    xdotool keydown d
    shots_until d-held-1 "scene moved while D was held" at_least 200 10 scene_diff "$rest"
    shots_until d-held-2 "scene moved on while D was held" at_least 200 10 scene_diff "$waited_shot"
    xdotool keyup d
    rest=$(settle after-d 0,0,1024,768)

    # The menu from the keyboard, three times in a row.
    local i
    for i in 1 2 3; do
        press F10
        shots_until "menu-$i" "menu $i open" at_least 3000 10 scene_diff "$rest"
        press Escape
        shots_until "menu-$i-closed" "menu $i closed" at_most 50 10 scene_diff "$rest"
    done

    # The About box opens and Return closes it.
    take_menu_item 2 2
    wait_screen_change "$rest" 3000 about-box
    press Return
    shots_until about-closed "About box closed" at_most 50 10 scene_diff "$rest"
    focus_scene

    # The console with the solver's trace: opened from the menu, it takes the focus; a click on
    # the main window's scene, clear of the console, gives the focus back; Enter solves.
    take_menu_item 1 2
    local console_shot box
    wait_screen_change "$rest" 3000 console-open
    console_shot=$(ls "$OUTPUT_DIR"/*-console-open.png)
    sleep 0.5
    # Where the console lies: the box of the pixels that changed.
    box=$(compare "$rest" "$console_shot" -compose src -highlight-color white -lowlight-color black \
        -format "%@" info: 2>/dev/null)
    log "console window at $box"
    focus_scene
    press Return
    sleep 1.5
    shot console-after-enter >/dev/null
    # Close Debug Console: the program goes on, and the probe keeps the text it showed.
    take_menu_item 1 3
    sleep 0.5
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended with the console"

    # The close box of the window's caption (drawn by GTK above the menu bar, at its right end).
    local sx sy sw sh
    IFS=, read -r sx sy sw sh <<<"$scene"
    pointer_to $((sx + sw / 2)) $((sy - 46)) # the pointer off the scene for the last shot
    rest=$(settle before-close-box 0,0,1024,768)
    scene=$(scene_of "$rest")
    IFS=, read -r sx sy sw sh <<<"$scene"
    local close_x=$((sx + sw - 19)) close_y=$((sy - 46)) dark
    # The close box is where the click goes: its cross is drawn there.
    dark=$(dark_around "$rest" "$close_x" "$close_y" 6)
    [ "$dark" -ge 12 ] || fail "no close box at $close_x,$close_y ($dark dark pixels)"
    # weston's pointer is on it: the pointer shows there and the button lights up under it.
    pointer_to "$close_x" "$close_y"
    local deadline=$((SECONDS + 10)) lit
    while :; do
        lit=$(changed_around "$rest" "$(shot pointer-on-close-box)" "$close_x" "$close_y" 12)
        [ "${lit:-0}" -ge 20 ] && break
        [ "$SECONDS" -lt "$deadline" ] || fail "the pointer did not show on the close box ($lit pixels changed)"
        sleep 0.2
    done
    log "the pointer is on the close box: $lit pixels changed"
    xdotool click 1
    wait_exit 10 || fail "the close box did not end the program"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after the close box"
    log "the close box ended the program"

    local report="$OUTPUT_DIR/probe/frames.txt" presented painted late withheld
    [ -s "$report" ] || fail "the desktop probe wrote no report"
    presented=$(awk '$1 == "presented" {print $2}' "$report")
    painted=$(awk '$1 == "painted" {print $2}' "$report")
    late=$(awk '$1 == "late" {print $2}' "$report")
    withheld=$(awk '$1 == "withheld" {print $2}' "$report")
    log "$painted of $presented frames on the screen, $late late, $withheld withheld by a busy compositor"
    [ "$presented" -ge 100 ] || fail "only $presented frames were presented"
    # Every frame reaches the screen but the first, and those a compositor starved of processor
    # time (a loaded machine) had no buffer free for: a few, never a share that a person sees.
    [ "$painted" -ge $((presented - 1 - withheld)) ] ||
        fail "$painted of $presented presented frames reached the screen ($withheld withheld)"
    [ $((withheld * 100)) -le "$presented" ] || fail "$withheld of $presented frames withheld by the compositor"
    [ "$late" -le $((1 + withheld)) ] ||
        fail "$late frames were not yet on the screen when the next frame began ($withheld withheld)"
    local console_text="$OUTPUT_DIR/probe/console.txt" line
    [ -s "$console_text" ] || fail "the probe kept no console text"
    # The chain of lengths 0.5 and 0.5 reaches the target at (0.5, 0, 0.5).
    for line in "^Position of Link 2 End: \(0\.500000, -?0\.000000, 0\.500000\)$" \
        "^Quorvane Algorithm Time: [0-9]+ milliseconds$"; do
        grep -qE -- "$line" "$console_text" || fail "the console did not show a line like '$line'"
    done
    log "the console showed the solver's trace"
    # After all the partial paints, the screen shows the last frame exactly (nothing moved since
    # the shot before the close box).
    local mismatched
    mismatched=$("${probe[@]}" frame-mismatch "$rest" "$scene" "$OUTPUT_DIR/probe/last-frame.png")
    expect_at_most "screen pixels unlike the last frame" "$mismatched" 0
}

scenario_squashed_lines() {
    start_wayland
    start_on_wayland
    wait_for_scene
    # The pointer into the screen's corner, off the scene (weston draws it into the shots); the
    # window has the keyboard as the newest one.
    xdotool mousemove 0 0
    slant_the_axes
    local rest
    rest=$(settle at-rest 0,0,1024,768)
    take_menu_item 1 4
    wait_exit 10 || fail "File, Exit did not end the program"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after File, Exit"
    check_lines_kept "$rest" "$scene" "$OUTPUT_DIR/probe/last-frame.png"
}

# Waits for the program's window on weston; sets scene (and CLIENT_AREA) to its client area.
wait_for_scene() {
    wait_until 30 "import -window root '$OUTPUT_DIR/probe.png' 2>/dev/null && ${probe[*]} scene '$OUTPUT_DIR/probe.png'" ||
        fail "the program's window did not appear"
    sleep 1
    scene=$(scene_of "$(shot started)")
    CLIENT_AREA=$scene
    log "client area $scene"
}

scenario_window() {
    start_wayland
    mkdir -p "$OUTPUT_DIR/probe"
    # The requests the program makes, for the window geometry it gives the compositor.
    env "${wayland_env[@]}" WAYLAND_DEBUG=client "$PROGRAM" >"$OUTPUT_DIR/stdout.txt" 2>"$OUTPUT_DIR/requests.txt" &
    program_pid=$!
    wait_for_scene
    local geometry sx sy sw sh
    # set_window_geometry(X, Y, WIDTH, HEIGHT): the window within its surface, shadows left out.
    geometry=$(grep -o 'set_window_geometry([^)]*)' "$OUTPUT_DIR/requests.txt" | tail -n 1)
    log "window geometry: $geometry"
    [[ $geometry =~ ,\ 1024,\ 768\)$ ]] || fail "the window's outer size is not 1024 x 768: $geometry"
    IFS=, read -r sx sy sw sh <<<"$scene"
    [ "$sw" -eq 1024 ] || fail "the client area is $sw pixels wide, not the window's 1024"
    [ "$sh" -le 720 ] || fail "the client area is $sh pixels high: the title bar and the menu are not inside 768"
    # The title bar, above the menu bar: its right end holds the minimise and the close box.
    local buttons
    buttons=$("${probe[@]}" glyph-groups "$(ls "$OUTPUT_DIR"/*-started.png)" $((sx + sw - 120)) $((sy - 58)) \
        $((sx + sw)) $((sy - 36)))
    log "buttons at the title bar's right end: $buttons"
    [ "$buttons" -eq 2 ] || fail "the title bar's right end shows $buttons buttons, not a minimise and a close box"
    take_menu_item 1 4
    wait_exit 10 || fail "File, Exit did not end the program"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after File, Exit"
    grep -v '^\[' "$OUTPUT_DIR/requests.txt" >"$OUTPUT_DIR/stderr.txt" # the program's own lines
}

scenario_kiosk() {
    WAYLAND_SHELL=kiosk-shell.so WAYLAND_OUTPUT=1024x600 start_wayland
    start_on_wayland
    wait_for_scene
    local sw sh
    IFS=, read -r _ _ sw sh <<<"$scene"
    [ "$sw" -le 1024 ] && [ "$sh" -lt 600 ] || fail "the client area of ${sw}x${sh} does not fit the 1024 x 600 output"
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended on the kiosk shell"
    # weston draws its pointer into the shots, and over the narrow menu bar its shadow can reach
    # the scene's top rows. So the shot at rest has the pointer at the bar's right end, and the
    # corner it covers is taken from a second shot with the pointer at the bar's left end.
    local rest left picture="$OUTPUT_DIR/at-rest-without-pointer.png"
    pointer_to 1000 0
    rest=$(settle at-rest 0,0,1024,768)
    pointer_to 24 0
    left=$(settle at-rest-pointer-left 0,0,1024,768)
    convert "$rest" \( "$left" -crop 64x96+960+0 \) -geometry +960+0 -composite "$picture" ||
        fail "could not put the two shots together"
    take_menu_item 1 4
    wait_exit 10 || fail "File, Exit did not end the program"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after File, Exit"
    expect_at_most "screen pixels unlike the last frame" \
        "$("${probe[@]}" frame-mismatch "$picture" "$scene" "$OUTPUT_DIR/probe/last-frame.png")" 0
}

scenario_no_seat() {
    WAYLAND_BACKEND=headless-backend.so start_wayland
    start_on_wayland
    sleep 4
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended on a compositor without a seat"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
    program_pid=""
}

declare -F "scenario_$scenario" >/dev/null || fail "no scenario named $scenario"
"scenario_$scenario"
if grep -qE "$gtk_warning" "$OUTPUT_DIR/stderr.txt"; then
    grep -E -A2 "$gtk_warning" "$OUTPUT_DIR/stderr.txt" >&2
    fail "GTK printed a warning"
fi
check_sanitizer_reports
log "$scenario passed"
