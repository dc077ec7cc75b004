# Shared by the desktop tests (sourced): a private X server with a window manager, the program
# started on it, and bounded waits, screenshots and probes. Every wait has a limit, so a test
# that goes wrong fails with a message and a screenshot instead of hanging; everything started
# here is ended by its own process id when the test ends.
#
# Expects: DESKTOP_DISPLAY (a display number of its own), PROGRAM (the program), OUTPUT_DIR;
# DESKTOP_SCREEN may give the screen's size (1280x1024 unless set).

set -u
DESKTOP_SCREEN=${DESKTOP_SCREEN:-1280x1024}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
probe=("python3" "$here/probe.py")

xvfb_pid=""
wm_pid=""
program_pid=""
program_rc=""
program_env=() # NAME=value settings the program starts with
runtime_dir="" # weston's XDG_RUNTIME_DIR, made by start_wayland

cleanup() {
    for pid in "$program_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null
        fi
    done
    if [ -n "$runtime_dir" ]; then rm -rf "$runtime_dir"; fi
}
trap cleanup EXIT

log() { echo "[desktop] $*"; }

# Saves a screenshot named after the step, for the failure report and for looking at.
# Numbered by the shots already there, as it runs in a subshell when its name is captured.
shot_name() {
    local count
    count=$(find "$OUTPUT_DIR" -maxdepth 1 -name '[0-9]*.png' | wc -l)
    echo "$OUTPUT_DIR/$(printf '%02d' $((count + 1)))-$1.png"
}

shot() {
    local file
    file=$(shot_name "$1")
    import -window root "$file" 2>/dev/null || { echo "screenshot failed" >&2; return 1; }
    echo "$file"
}

fail() {
    echo "FAIL: $*" >&2
    shot failure >/dev/null 2>&1 || true
    if [ -f "$OUTPUT_DIR/stdout.txt" ]; then
        echo "--- program output (last lines) ---" >&2
        tail -n 20 "$OUTPUT_DIR/stdout.txt" >&2
    fi
    [ -n "${sanitizer_shown:-}" ] || show_sanitizer_report || true
    echo "screenshots: $OUTPUT_DIR" >&2
    exit 1
}

# Repeats a command (as a string) every 0.1 s until it succeeds, at most $1 seconds.
wait_until() {
    local limit=$1
    shift
    local tries=$((limit * 10))
    while [ "$tries" -gt 0 ]; do
        if eval "$*" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# The private X server alone; DISPLAY names it.
start_xserver() {
    local tool
    for tool in Xvfb xdotool import convert xclip xprop xwininfo xdpyinfo xset python3; do
        command -v "$tool" >/dev/null || fail "$tool is missing: install the packages of tools/deps/desktop.txt"
    done
    mkdir -p "$OUTPUT_DIR"
    rm -f "$OUTPUT_DIR"/*.png "$OUTPUT_DIR"/*.txt
    unset WAYLAND_DISPLAY QUORVANE_PLATFORM
    # The test's display number if it is free, else the next free one. Only the X server can tell:
    # another may hold the number where its lock file is not seen (a test in another root, whose
    # abstract socket every root on the machine shares), and then this one ends at once. The
    # number written to the file once the server listens says that the server is this one.
    local chosen="$OUTPUT_DIR/display-number" number=$DESKTOP_DISPLAY
    while :; do
        rm -f "$chosen"
        Xvfb ":$number" -displayfd 3 -screen 0 ${DESKTOP_SCREEN}x24 -nolisten tcp -noreset \
            >"$OUTPUT_DIR/xvfb.txt" 2>&1 3>"$chosen" &
        xvfb_pid=$!
        wait_until 20 "[ -s '$chosen' ] || ! kill -0 $xvfb_pid" || fail "the X server did not start"
        [ -s "$chosen" ] && break
        number=$((number + 1))
        [ "$number" -lt $((DESKTOP_DISPLAY + 100)) ] || fail "no free display from :$DESKTOP_DISPLAY on"
    done
    read -r DESKTOP_DISPLAY <"$chosen"
    export DISPLAY=":$DESKTOP_DISPLAY"
    log "X server on $DISPLAY"
    wait_until 10 xdpyinfo -display "$DISPLAY" || fail "the X server on $DISPLAY did not start"
}

start_desktop() {
    command -v openbox >/dev/null || fail "openbox is missing: install the packages of tools/deps/desktop.txt"
    start_xserver
    # A window manager gives the windows their captions, close boxes and the keyboard focus.
    openbox --sm-disable >"$OUTPUT_DIR/openbox.txt" 2>&1 &
    wm_pid=$!
    wait_until 10 "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"
    # Num Lock on, as the keypad keys of the program need it.
    if ! xset q 2>/dev/null | grep -q "Num Lock: *on"; then xdotool key Num_Lock; fi
}

# A Wayland desktop: weston nested in the private X server (its output is one X window, which
# xdotool drives and the screenshots read), with its desktop shell: windows with captions and
# close boxes drawn by their programs, and the keyboard focus given to each new window. Sets
# WAYLAND_SOCKET_NAME; programs started with wayland_env run on it, without a DISPLAY of their
# own. WAYLAND_BACKEND=headless-backend.so gives a compositor with no input devices instead;
# WAYLAND_SCALE=2 an output of scale 2 (a HiDPI screen), whose X window is twice as large, so the
# X server's screen must have room for it (DESKTOP_SCREEN); WAYLAND_SHELL=kiosk-shell.so weston's
# kiosk shell (every window fullscreen) in place of the desktop one, and WAYLAND_OUTPUT=WxH another
# size of output than 1260x1000.
start_wayland() {
    command -v weston >/dev/null || fail "weston is missing: install the packages of tools/deps/desktop.txt"
    start_xserver
    local runtime backend=${WAYLAND_BACKEND:-x11-backend.so} scale=${WAYLAND_SCALE:-1}
    local shell=${WAYLAND_SHELL:-desktop-shell.so} output=${WAYLAND_OUTPUT:-1260x1000}
    # In the temporary folder, not under OUTPUT_DIR: a socket's path has room for 107 bytes only.
    runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wayland.XXXXXX") || fail "no folder for weston's socket"
    runtime=$runtime_dir
    WAYLAND_SOCKET_NAME=quorvane-$$
    XDG_RUNTIME_DIR=$runtime weston --backend="$backend" --shell="$shell" --width="${output%x*}" --height="${output#*x}" \
        --scale="$scale" --socket="$WAYLAND_SOCKET_NAME" --idle-time=0 >"$OUTPUT_DIR/weston.txt" 2>&1 &
    wm_pid=$!
    wait_until 20 "[ -S '$runtime/$WAYLAND_SOCKET_NAME' ]" || fail "weston did not start"
    sleep 1 # its shell's panel and background
    if [ "$backend" = x11-backend.so ]; then
        # Found by its class: xdotool does not read the UTF-8 title weston gives it.
        wait_until 10 "xdotool search --class '^Weston Compositor\$'" || fail "weston's window did not appear"
        weston_window=$(xdotool search --class '^Weston Compositor$' | head -n 1)
        # Keys go to the X window under the pointer: weston's.
        pointer_to 630 500
    fi
    wayland_env=(-u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" GDK_BACKEND=wayland)
    log "weston ($backend) on $DISPLAY, socket $WAYLAND_SOCKET_NAME"
}

# Puts the pointer at X Y on the screen and checks that it is there. On X11 a move is enough. On
# Wayland the pointer that counts is weston's, and weston's X11 backend does not follow the X
# pointer: it takes each X motion as a move by the difference from the last X position it saw,
# clamped at its output's edges, and places its pointer at an absolute position only when the X
# pointer enters its window (its pointer starts at its output's top left, wherever the X pointer
# is). So the pointer first leaves weston's window, onto a corner of the X screen outside it, and
# then enters it at X Y.
weston_window=""
pointer_to() {
    local x=$1 y=$2
    if [ -n "$weston_window" ]; then
        local wx wy ww wh screen_w screen_h
        read -r wx wy ww wh <<<"$(window_rect "$weston_window")"
        IFS=x read -r screen_w screen_h <<<"$DESKTOP_SCREEN"
        local out_x=$((screen_w - 1)) out_y=$((screen_h - 1))
        if [ "$out_x" -lt $((wx + ww)) ] && [ "$out_y" -lt $((wy + wh)) ]; then
            fail "weston's window ($ww x $wh at $wx,$wy) leaves no room outside it on the screen"
        fi
        xdotool mousemove "$out_x" "$out_y"
        wait_until 5 "pointer_is_at $out_x $out_y" || fail "the pointer did not leave weston's window"
    fi
    xdotool mousemove "$x" "$y"
    wait_until 5 "pointer_is_at $x $y" || fail "the pointer is at $(xdotool getmouselocation), not at $x $y"
}

# True when the X pointer is at X Y.
pointer_is_at() {
    local location
    location=$(xdotool getmouselocation 2>/dev/null) || return 1
    [[ $location == "x:$1 y:$2 "* ]]
}

# Pixels of the square of side 2R around X Y (screen coordinates) that differ between two shots.
#   changed_around SHOT1 SHOT2 X Y R
changed_around() {
    local geometry=$(($5 * 2))x$(($5 * 2))+$(($3 - $5))+$(($4 - $5)) got
    got=$(compare -metric AE -fuzz 10% "$1[$geometry]" "$2[$geometry]" /dev/null 2>&1 | cut -d' ' -f1)
    echo "${got%.*}"
}

# Dark pixels (a glyph's) in the square of side 2R around X Y of a shot.  dark_around SHOT X Y R
dark_around() {
    local geometry=$(($4 * 2))x$(($4 * 2))+$(($2 - $4))+$(($3 - $4))
    convert "$1[$geometry]" -colorspace gray -threshold 40% -negate -format "%[fx:round(mean*w*h)]" info:
}

# Clicks at X Y with the first button, the pointer put there by pointer_to.
click_at() {
    pointer_to "$1" "$2"
    xdotool click 1
}

# The client area of the program's window in a screenshot, "x,y,w,h": where the scene's
# background lies (on Wayland, where xwininfo sees only the compositor's window).
scene_of() { "${probe[@]}" scene "$1" | tr ' ' ','; }

# A click on the scene ($scene, from scene_of), near its bottom right corner (clear of dialogs
# and boxes), gives the main window the keyboard focus: weston's shell does not hand it back when
# a dialog closes.
focus_scene() {
    local sx sy sw sh
    # shellcheck disable=SC2154 # scene is the test's
    IFS=, read -r sx sy sw sh <<<"$scene"
    click_at $((sx + sw - 20)) $((sy + sh - 20))
    sleep 0.3
}

# A key pressed as a person presses it: held a moment. (Tapped in a few milliseconds, as
# `xdotool key` does, the release can reach weston before GTK asks it for the menu's grab with
# the press's serial, and weston then refuses the grab.)
press() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
}

# Opens a menu with F10 (and Right for the next ones) and takes item $2 with keys held a moment
# (press), as on Wayland they must be; choose_menu_item below is the same with the main window
# focused first on X11.
take_menu_item() {
    local menu=$1 item=$2 i
    press F10
    sleep 0.4
    for ((i = 1; i < menu; i++)); do press Right; sleep 0.1; done
    for ((i = 0; i < item; i++)); do press Down; sleep 0.05; done
    press Return
}

start_program() {
    env "${program_env[@]}" "$PROGRAM" >"$OUTPUT_DIR/stdout.txt" 2>"$OUTPUT_DIR/stderr.txt" &
    program_pid=$!
    main_window=$(wait_window "^Quorvane - Orlenby - Engineering Test\$" 20) || fail "the main window did not appear"
    # The first frames take a moment to show.
    wait_until 10 "scene_visible" || fail "the scene did not appear in the main window"
    xdotool windowactivate --sync "$main_window" >/dev/null 2>&1 || true
}

# Prints the id of the first visible window whose title matches the pattern, within $2 seconds.
wait_window() {
    local pattern=$1 limit=$2 tries=$(($2 * 10)) id
    while [ "$tries" -gt 0 ]; do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

window_gone() { [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }

# Outer rectangle of a window on the screen, the window manager's frame included: "x y w h".
outer_rect() {
    local x y w h left right top bottom
    read -r x y w h <<<"$(window_rect "$1")"
    read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //;s/,//g')"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The screen's work area (the screen less panels and docks): "x y w h".
work_area() {
    xprop -root _NET_WORKAREA | sed 's/.*= //;s/,//g' | awk '{print $1, $2, $3, $4}'
}

# Content rectangle of a window on the screen: "x y w h" (caption and frame excluded).
window_rect() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                             /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# The client area of the main window in a screenshot, as "x,y,w,h". A test that knows it already
# (on Wayland, from scene_of) sets CLIENT_AREA to it.
CLIENT_AREA=""
client_of() {
    if [ -n "$CLIENT_AREA" ]; then
        echo "$CLIENT_AREA"
        return 0
    fi
    local rect
    rect=$(window_rect "$main_window") || return 1
    # shellcheck disable=SC2086
    "${probe[@]}" client "$1" $rect | tr ' ' ','
}

scene_visible() {
    local file="$OUTPUT_DIR/probe.png"
    import -window root "$file" 2>/dev/null && client_of "$file" >/dev/null
}

# count SHOT BOX CLASS, in back-buffer coordinates of the main window's client area.
count() {
    "${probe[@]}" count "$1" "$(client_of "$1")" "$2" "$3"
}

diff_count() {
    "${probe[@]}" diff "$1" "$2" "$(client_of "$1")" "$3"
}

expect_at_least() {
    local what=$1 got=$2 floor=$3
    [ "$got" -ge "$floor" ] || fail "$what: $got pixels, expected at least $floor"
    log "$what: $got pixels"
}

expect_at_most() {
    local what=$1 got=$2 ceiling=$3
    [ "$got" -le "$ceiling" ] || fail "$what: $got pixels, expected at most $ceiling"
    log "$what: $got pixels"
}

# Takes screenshots until MEASURE (a command given the shot's path as its last argument, which
# prints a count of pixels) gives at least / at most LIMIT, within SECONDS; keeps the last shot
# under NAME (its path in waited_shot). A slow machine only makes it take longer.
#   shots_until NAME WHAT (at_least|at_most) LIMIT SECONDS MEASURE...
waited_shot=""
shots_until() {
    local name=$1 what=$2 relation=$3 limit=$4 seconds=$5
    shift 5
    local deadline=$((SECONDS + seconds)) file="$OUTPUT_DIR/probe.png" got
    while :; do
        import -window root "$file" 2>/dev/null
        got=$("$@" "$file" 2>>"$OUTPUT_DIR/probe-errors.txt" || echo -1)
        if [ "$got" -ge 0 ]; then
            if { [ "$relation" = at_least ] && [ "$got" -ge "$limit" ]; } ||
                { [ "$relation" = at_most ] && [ "$got" -le "$limit" ]; }; then
                break
            fi
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            [ "$got" -ge 0 ] || tail -n 5 "$OUTPUT_DIR/probe-errors.txt" >&2
            fail "$what: $got pixels, expected ${relation/_/ } $limit"
        fi
        sleep 0.2
    done
    waited_shot=$(shot_name "$name")
    cp "$file" "$waited_shot"
    log "$what: $got pixels"
}

# count with the shot last, as shots_until gives it.  count_in BOX CLASS SHOT
count_in() { count "$3" "$1" "$2"; }

# Screenshots until the count of CLASS pixels in BOX is at least / at most LIMIT.
#   expect_eventually NAME WHAT BOX CLASS (at_least|at_most) LIMIT [SECONDS]
expect_eventually() { shots_until "$1" "$2" "$5" "$6" "${7:-10}" count_in "$3" "$4"; }

# Waits until the scene in BOX stops changing (two shots 0.3 s apart agree), at most SECONDS;
# prints the path of the last shot, kept under NAME.  settle NAME BOX [SECONDS]
# Lowers the start point (K held), so that the chain leaves the X axis, then turns and raises the
# camera a little (D, R), so that the red X axis runs slanted across many rows and columns: a
# scale that drops rows or columns breaks it. Keys go to the focused window.
slant_the_axes() {
    local key seconds
    for key in k:1 d:0.25 r:0.25; do
        seconds=${key#*:}
        xdotool keydown "${key%%:*}"
        sleep "$seconds"
        xdotool keyup "${key%%:*}"
    done
}

# Every red and green pixel of frame $3 (the axes' one-pixel lines) is shown in shot $1's
# client area $2, the frame squashed or stretched into it; at least 100 of each.
check_lines_kept() {
    local class missing total
    for class in red green; do
        read -r missing total <<<"$("${probe[@]}" lines-kept "$1" "$2" "$3" $class)"
        log "$class line pixels of the frame: $total, not shown on the screen: $missing"
        [ "${total:-0}" -ge 100 ] || fail "the last frame has only ${total:-no} $class line pixels"
        [ "${missing:-1}" -eq 0 ] || fail "$missing of the $total $class line pixels are lost on the screen"
    done
}

settle() {
    local name=$1 box=$2 seconds=${3:-10}
    local deadline=$((SECONDS + seconds)) previous="$OUTPUT_DIR/settle-a.png" current="$OUTPUT_DIR/settle-b.png"
    import -window root "$previous" 2>/dev/null
    while :; do
        sleep 0.3
        import -window root "$current" 2>/dev/null
        [ "$(diff_count "$previous" "$current" "$box" 2>/dev/null || echo 1)" -eq 0 ] && break
        [ "$SECONDS" -lt "$deadline" ] || fail "the scene did not come to rest"
        mv "$current" "$previous"
    done
    local kept
    kept=$(shot_name "$name")
    mv "$current" "$kept"
    rm -f "$previous"
    echo "$kept"
}

# Gives the main window the keyboard focus (the window manager's activation).
focus_main() {
    xdotool windowactivate --sync "$main_window" >/dev/null 2>&1 || true
    wait_until 5 "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = \"$main_window\" ]" ||
        fail "the main window did not take the focus"
}

# Opens a menu of the menu bar with F10 (the first menu) and Right presses, then takes the
# item at position $2 (1 = first item; separators are skipped).
choose_menu_item() {
    local menu=$1 item=$2
    focus_main
    xdotool key F10
    sleep 0.3
    local i
    for ((i = 1; i < menu; i++)); do xdotool key Right; sleep 0.1; done
    for ((i = 0; i < item; i++)); do xdotool key Down; sleep 0.05; done
    xdotool key Return
}

# Opens File > New Chain and types the two lengths into its edits; sets dialog to its window.
open_new_chain() {
    choose_menu_item 1 1
    # shellcheck disable=SC2034 # read by the caller
    dialog=$(wait_window "^New Chain\$" 10) || fail "the New Chain dialog did not open"
    # What is typed goes to the dialog only once it has the keyboard focus.
    wait_until 10 "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = \"$dialog\" ]" ||
        fail "the New Chain dialog did not take the focus"
    # The focus starts on OK (template order: OK, Cancel, the two edits).
    xdotool key Tab Tab
    xdotool type --delay 50 "$1"
    xdotool key Tab
    xdotool type --delay 50 "$2"
    sleep 0.2
}

# Waits for the program to end, at most $1 seconds; sets program_rc.
wait_exit() {
    local limit=$1 tries=$(($1 * 10))
    while [ "$tries" -gt 0 ]; do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            wait "$program_pid"
            program_rc=$?
            program_pid=""
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# Shows the first lines of a sanitizer's report (in the sanitizer builds: a memory error, a
# leak, undefined behaviour or a data race) when the program's standard error holds one.
sanitizer_pattern="ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: ThreadSanitizer"
show_sanitizer_report() {
    local errors="$OUTPUT_DIR/stderr.txt"
    [ -f "$errors" ] && grep -qE "$sanitizer_pattern" "$errors" || return 1
    echo "--- sanitizer report (first lines of $errors) ---" >&2
    grep -m 1 -A 60 -E "$sanitizer_pattern" "$errors" >&2
}

check_sanitizer_reports() {
    if show_sanitizer_report; then
        sanitizer_shown=1
        fail "the program's standard error holds a sanitizer report"
    fi
}

# Clicks the close box in the window manager's caption of a window.
click_close_box() {
    local rect x y w h
    rect=$(window_rect "$1")
    read -r x y w h <<<"$rect"
    click_at $((x + w - 10)) $((y - 10))
}

# The text of a window's selection after Ctrl+A (selects everything in a text view).
selected_text_of() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    sleep 0.2
    xdotool key ctrl+a
    sleep 0.3
    timeout 5 xclip -o -selection primary 2>/dev/null
}

# Reads a window's text (selected_text_of) until it matches the extended regular expression, at
# most $3 seconds; the last text read is in window_text.
window_text=""
wait_for_text() {
    local window=$1 pattern=$2 limit=${3:-10}
    local deadline=$((SECONDS + limit))
    while :; do
        window_text=$(selected_text_of "$window")
        grep -qE -- "$pattern" <<<"$window_text" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.3
    done
}

clipboard_text() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
