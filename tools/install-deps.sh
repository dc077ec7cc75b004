#!/usr/bin/env bash
# Installs the Debian packages of the given lists (tools/deps/*.txt) that are not installed yet,
# and says in one line what it installs and why. Runs apt-get directly as root, through sudo
# otherwise; apt's own output is kept in a log that is shown only when it fails.
#
#   install-deps.sh WHY [LIST...]     WHY completes "Installing N packages ...": "to run the
#                                     program"; no lists: every list (what the tests need)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
why=${1:?usage: install-deps.sh WHY [LIST...]}
shift
if [ -f "$why" ]; then
    echo "install-deps.sh: the first argument says why the packages are needed; the lists follow it" >&2
    exit 2
fi
lists=("$@")
[ "${#lists[@]}" -gt 0 ] || lists=("$here"/deps/*.txt)

# A line names a package, optionally followed by "if-no-command=NAME": then the package is wanted
# only where no command NAME is on the PATH (npm, which a Node.js from elsewhere brings with it and
# which Debian's own npm package would conflict with). Other words after the name are ignored.
wanted=$(grep -hv '^\s*#' "${lists[@]}" | awk 'NF {
    condition = ($2 ~ /^if-no-command=/) ? substr($2, 15) : ""
    print $1, condition
}' | sort -u)
missing=()
while read -r pkg command_name; do
    [ -n "$pkg" ] || continue
    if [ -n "$command_name" ] && command -v "$command_name" >/dev/null; then continue; fi
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done <<<"$wanted"
# The same package named with and without a condition is wanted once.
[ "${#missing[@]}" -eq 0 ] || mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
[ "${#missing[@]}" -eq 0 ] && exit 0

names=$(for list in "${lists[@]}"; do basename "$list"; done | paste -sd, | sed 's/,/, /g')
echo "Installing ${#missing[@]} Debian packages $why (lists in tools/deps: $names): ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Not root and no sudo: install these packages first: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
log=$(mktemp "${TMPDIR:-/tmp}/quorvane-apt.XXXXXX")
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg may be running: wait for its lock rather than fail.
apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0)
if ! { "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "Installing the packages failed (apt's output above, also in $log)." >&2
    exit 1
fi
rm -f "$log"
