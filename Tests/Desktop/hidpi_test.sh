#!/usr/bin/env bash
# The program on a HiDPI screen, at scale 2: on X11 with GDK_SCALE=2, or on Wayland on an output
# of scale 2 (weston nested in the private X server, --scale=2). The frames are painted at the
# screen's own resolution, scaled into it by area averaging (sharp blocks of screen pixels at a
# whole multiple, the frame's lines kept where the client area is a little less than twice the
# frame), and what only changed tiles repaint adds up to the newest frame exactly.
#
#   hidpi_test.sh KIND DISPLAY_NUMBER PROGRAM OUTPUT_DIR      (KIND: x11 or wayland)
#
# Twice the program, each time checked against the last frame, which the desktop probe keeps when
# the program ends (QUORVANE_DESKTOP_PROBE, Portable/backends/gtk_probe.h):
#   at rest     the screen's client area is twice the size GTK laid it out at, and it shows the
#               frame, scaled to it by area averaging
#   after keys  D held (the camera turns) and then keypad 8 held (the target moves): the picture
#               moves while each is held, and once it rests the screen shows the newest frame
#               exactly, although most frames were painted only where they changed
#   lines       the axes slanted (slant_the_axes): every pixel of the red and green axes'
#               one-pixel lines is shown on the screen
set -u
kind=$1
DESKTOP_DISPLAY=$2
PROGRAM=$3
OUTPUT_DIR=$4/hidpi_$kind
# shellcheck source=../../Harness/desktop_session.sh
source "$(dirname "$0")/../../Harness/desktop_session.sh"

scale=2

# The desktop at scale 2, with a screen that holds the window at twice its size.
start_hidpi_desktop() {
    case $kind in
    x11)
        DESKTOP_SCREEN=2400x1800
        start_desktop
        ;;
    wayland)
        # weston's window: its 1260 x 1000 output at scale 2.
        DESKTOP_SCREEN=2600x2100
        WAYLAND_SCALE=$scale start_wayland
        ;;
    *) fail "no desktop named $kind" ;;
    esac
}

# Starts the program with the probe writing into $1; sets scene (and CLIENT_AREA) to its client
# area on the screen once the first frames show, and gives it the keyboard focus.
launch() {
    local report=$1 first="$OUTPUT_DIR/probe.png"
    mkdir -p "$report"
    rm -f "$report"/*
    if [ "$kind" = x11 ]; then
        program_env=(GDK_SCALE="$scale" QUORVANE_DESKTOP_PROBE="$report")
        CLIENT_AREA=""
        start_program
    else
        env "${wayland_env[@]}" QUORVANE_DESKTOP_PROBE="$report" "$PROGRAM" \
            >"$OUTPUT_DIR/stdout.txt" 2>"$OUTPUT_DIR/stderr.txt" &
        program_pid=$!
    fi
    wait_until 30 "import -window root '$first' 2>/dev/null && ${probe[*]} scene '$first'" ||
        fail "the program's window did not appear"
    sleep 1 # the window is placed and painted in full
    scene=$(scene_of "$(shot "$(basename "$report")-started")")
    CLIENT_AREA=$scene
    log "client area on the screen: $scene"
    focus_scene
    pointer_off_scene
}

# The pointer onto the window's caption, clear of the scene: weston draws it into the shots.
pointer_off_scene() {
    local sx sy sw
    IFS=, read -r sx sy sw _ <<<"$scene"
    pointer_to $((sx + sw / 2)) $((sy - 45 * scale))
}

# Ends the program from its menu (File, Exit), so that the probe writes its report.
end_program() {
    take_menu_item 1 4
    wait_exit 20 || fail "File, Exit did not end the program"
    [ "$program_rc" -eq 0 ] || fail "exit code $program_rc after File, Exit"
}

# A value of the probe's report in folder $1: the line "NAME value".
report_value() { awk -v name="$2" '$1 == name {print $2}' "$1/frames.txt"; }

# The shot $1 shows the last frame of the report in $2 scaled into the client area by area
# averaging (nearest at a whole multiple of the frame), and the client area on the screen is the
# size GTK gave it times the scale.
expect_last_frame() {
    local file=$1 report=$2 what=$3 client sw sh filter=area
    [ -s "$report/frames.txt" ] || fail "the desktop probe wrote no report"
    IFS=, read -r _ _ sw sh <<<"$scene"
    [ $((sw % 1024)) -eq 0 ] && [ $((sh % 768)) -eq 0 ] && filter=nearest
    [ "$(report_value "$report" filter)" = $filter ] ||
        fail "the frames were painted with the $(report_value "$report" filter) filter, not $filter, at ${sw}x${sh}"
    expect_at_most "$what: screen pixels unlike the last frame" \
        "$("${probe[@]}" frame-mismatch "$file" "$scene" "$report/last-frame.png")" 0
    client=$(report_value "$report" client)
    log "client area ${client} in GTK's units, ${sw}x${sh} on the screen"
    [ "$sw"x"$sh" = "$((${client%x*} * scale))x$((${client#*x} * scale))" ] ||
        fail "the client area of $client is ${sw}x${sh} on the screen, not $scale times as large"
}

# Pixels that differ between two shots inside the client area.
scene_diff() { diff_count "$1" "$2" 0,0,1024,768; }

# Holds key $1 for $2 seconds; the picture must move while it is held.
hold_moves() {
    local key=$1 seconds=$2 before during
    before=$(shot "before-$key")
    xdotool keydown "$key"
    sleep "$seconds"
    during=$(shot "$key-held")
    xdotool keyup "$key"
    expect_at_least "scene moved while $key was held" "$(scene_diff "$before" "$during")" 2000
}

start_hidpi_desktop

launch "$OUTPUT_DIR/rest"
rest=$(settle at-rest 0,0,1024,768 20)
end_program
expect_last_frame "$rest" "$OUTPUT_DIR/rest" "at rest"

launch "$OUTPUT_DIR/moved"
hold_moves d 1.5
hold_moves KP_8 1.5
moved=$(settle moved 0,0,1024,768 20)
end_program
report="$OUTPUT_DIR/moved"
log "$(report_value "$report" presented) frames presented, $(report_value "$report" paints) paints of" \
    "$(report_value "$report" painted_pixels) pixels"
expect_last_frame "$moved" "$report" "after the keys"

# The axes slanted (slant_the_axes): every pixel of the red X axis and of the green Y axis shown
# in the client area of a little less than twice the frame's size.
launch "$OUTPUT_DIR/lines"
slant_the_axes
lines=$(settle lines 0,0,1024,768 20)
end_program
check_lines_kept "$lines" "$scene" "$OUTPUT_DIR/lines/last-frame.png"

check_sanitizer_reports
log "hidpi on $kind passed"
