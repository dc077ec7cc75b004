#!/usr/bin/env bash
# The Windows zip as make package builds it (CPack, ZIP, from the cross build): one folder named
# after the version holding quorvane.exe, README.txt, which says what the program needs
# (d3dx9_43.dll from the DirectX End-User Runtime) and how to use it, and LICENSE.txt, the
# licence of LICENSE, both with Windows line ends.
#
#   windows_zip.sh WINDOWS_BUILD_DIR WORK_DIR
set -u
build=$1
work=$2
source "$(dirname "$0")/install_checks.sh"
rm -rf "$work" && mkdir -p "$work"

cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
zips=("$work"/cpack/quorvane-*-windows-x64.zip)
[ -f "${zips[0]}" ] || { fail "no quorvane-VERSION-windows-x64.zip in $work/cpack"; finish "Windows zip"; }
zip=${zips[0]}
folder=$(basename "$zip" .zip)
(cd "$work" && cmake -E tar xf "$zip") || fail "the zip cannot be unpacked"
[ "$(cd "$work" && find "$folder" -type f | sort | tr '\n' ' ')" = "$folder/LICENSE.txt $folder/README.txt $folder/quorvane.exe " ] ||
    fail "the zip holds $(cd "$work" && find . -path ./cpack -prune -o -type f -print | tr '\n' ' ')"
[ "$(head -c 2 "$work/$folder/quorvane.exe")" = MZ ] || fail "quorvane.exe is not a Windows executable"
text=$work/$folder/README.txt
for phrase in d3dx9_43.dll "DirectX End-User Runtime" "How to use it" "message box" quorvane.exe; do
    grep -qF "$phrase" "$text" || fail "README.txt does not mention '$phrase'"
done
grep -qF "$(echo "$folder" | sed 's/quorvane-\(.*\)-windows-x64/Quorvane \1/')" "$text" || fail "README.txt does not name the version"
for file in README.txt LICENSE.txt; do
    [ "$(grep -c $'\r$' "$work/$folder/$file")" -eq "$(wc -l <"$work/$folder/$file")" ] ||
        fail "$file does not have Windows line ends"
done
[ "$(tr -d '\r' <"$work/$folder/LICENSE.txt")" = "$(cat "$(dirname "$0")/../../LICENSE")" ] ||
    fail "LICENSE.txt is not the text of LICENSE"
finish "Windows zip"
