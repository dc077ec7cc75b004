#!/usr/bin/env bash
# Fetches and unpacks the Debian source packages of tools/web/libraries.txt, at their pinned
# versions, into DIR/src/PACKAGE-VERSION (Debian's patches applied by dpkg-source), through a
# source list of our own: the system's own package sources turned into deb-src entries, with a
# private state folder, so that the system's apt set-up is neither read for writing nor changed.
# A package already unpacked is not fetched again.
#
#   fetch-sources.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "${1:?usage: fetch-sources.sh DIR}" && cd "$1" && pwd)
apt_dir=$dir/apt
mkdir -p "$dir/src"

wanted=()
while read -r package version; do
    upstream=${version#*:}
    upstream=${upstream%-*}
    [ -d "$dir/src/$package-$upstream" ] && [ -f "$dir/src/$package-$upstream/.quorvane-version" ] &&
        [ "$(cat "$dir/src/$package-$upstream/.quorvane-version")" = "$version" ] && continue
    wanted+=("$package=$version")
done < <(grep -v '^\s*#' "$here/libraries.txt" | awk 'NF')
[ "${#wanted[@]}" -eq 0 ] && exit 0

# The private source list: every enabled entry of the system's lists, as deb-src.
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
rm -f "$apt_dir/sources.list.d/"*
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
fi
for list in /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_dir/sources.list"
done
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && sed 's/^Types:.*$/Types: deb-src/' "$list" >"$apt_dir/sources.list.d/$(basename "$list")"
done
apt=(apt-get -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root)
log=$apt_dir/fetch.log
echo "Fetching the Debian sources of ${wanted[*]} (for the WebAssembly build)"
if ! "${apt[@]}" update >"$log" 2>&1; then
    cat "$log" >&2
    echo "fetch-sources: reading the source lists failed (apt's output above)" >&2
    exit 1
fi
work=$(mktemp -d "$dir/src/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && "${apt[@]}" source --only-source "${wanted[@]}") >>"$log" 2>&1; then
    cat "$log" >&2
    echo "fetch-sources: apt-get source ${wanted[*]} failed (apt's output above); the pinned versions are in $here/libraries.txt" >&2
    exit 1
fi
for entry in "${wanted[@]}"; do
    package=${entry%%=*}
    version=${entry#*=}
    upstream=${version#*:}
    upstream=${upstream%-*}
    unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -1)
    [ -n "$unpacked" ] || { echo "fetch-sources: $package was fetched but not unpacked" >&2; exit 1; }
    echo "$version" >"$unpacked/.quorvane-version"
    rm -rf "$dir/src/$package-$upstream"
    mv "$unpacked" "$dir/src/$package-$upstream"
done
