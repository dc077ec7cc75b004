# Checks shared by the install and package tests (sourced). Each failed check is counted and
# printed; `finish` ends the test with the verdict.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    [ "$failures" -eq 0 ] && echo "$1: all checks passed"
    [ "$failures" -eq 0 ] || exit 1
    exit 0
}

# expect_file ROOT PATH: ROOT/PATH exists and is not empty.
expect_file() {
    [ -s "$1/$2" ] || fail "$2 is missing from $1"
}

# png_size FILE: "WIDTH HEIGHT" from the PNG header.
png_size() {
    local bytes
    bytes=($(od -An -tu1 -j16 -N8 "$1"))
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3])) $(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

# expect_installed_tree ROOT: the program, the desktop entry, an icon at each hicolor size, the
# manual page, the README and the documents it links to, below ROOT (a prefix).
expect_installed_tree() {
    local root=$1 size
    [ -x "$root/bin/quorvane" ] || fail "bin/quorvane is missing or not executable in $root"
    expect_file "$root" share/applications/quorvane.desktop
    for size in 16 24 32 48 64 128 256; do
        local icon=share/icons/hicolor/${size}x${size}/apps/quorvane.png
        if [ -s "$root/$icon" ]; then
            [ "$(png_size "$root/$icon")" = "$size $size" ] || fail "$icon is $(png_size "$root/$icon"), not $size x $size"
        else
            fail "$icon is missing from $root"
        fi
    done
    expect_file "$root" share/man/man6/quorvane.6.gz
    expect_file "$root" share/doc/quorvane/README.md
    expect_file "$root" share/doc/quorvane/LICENSE
    expect_file "$root" share/doc/quorvane/docs/screenshot.png
    expect_file "$root" share/doc/quorvane/docs/example.script
}

# expect_headless_run PROGRAM WORK: the program starts on the headless backend, solves, draws
# a frame and ends with exit code 0, run from a folder of its own.
expect_headless_run() {
    local program=$1 work=$2
    mkdir -p "$work/run"
    printf 'frames 2\ndown RETURN\nup RETURN\nframes 1\ncapture frame\n' >"$work/run/script.txt"
    (cd "$work/run" && env -u DISPLAY QUORVANE_PLATFORM=headless QUORVANE_CLOCK=virtual \
        QUORVANE_SCRIPT=script.txt QUORVANE_OUT=out timeout 60 "$program" >stdout.txt 2>stderr.txt)
    local status=$?
    [ "$status" -eq 0 ] || fail "the headless run of $program ended with $status: $(cat "$work/run/stderr.txt")"
    if [ -s "$work/run/out/frame.png" ]; then
        [ "$(png_size "$work/run/out/frame.png")" = "1024 768" ] || fail "the frame is $(png_size "$work/run/out/frame.png")"
        local colours
        colours=$(identify -format '%k' "$work/run/out/frame.png")
        [ "$colours" -ge 4 ] || fail "the frame has only $colours colours: nothing was drawn"
    else
        fail "the headless run of $program wrote no frame"
    fi
}
