#!/usr/bin/env bash
# No compile of the WebAssembly build may see an include folder of the host (/usr/include and
# below: the host's pkg-config hands them out unless cmake/web.cmake keeps it to the libraries
# built for WebAssembly). Reads the compile commands CMake wrote for each build given.
#
#   host_paths_test.sh COMPILE_COMMANDS.json...
set -euo pipefail
[ "$#" -gt 0 ] || { echo "usage: host_paths_test.sh COMPILE_COMMANDS.json..." >&2; exit 2; }
status=0
for commands in "$@"; do
    [ -f "$commands" ] || { echo "host-paths: no $commands (make web and the web-checks preset write them)" >&2; exit 1; }
    grep -q '"command"' "$commands" || { echo "host-paths: $commands lists no compile" >&2; exit 1; }
    if grep -E -o -e '-(I|isystem) ?/usr/(local/)?include[^ "]*' "$commands" | sort -u | grep .; then
        echo "host-paths: the compiles in $commands use the host's include folders above" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "host-paths: no host include folder in $*"
exit $status
