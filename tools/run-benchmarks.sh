#!/usr/bin/env bash
# Runs every benchmark program built in the given build folder.
set -euo pipefail
dir=${1:-build/release}
status=0
for exe in "$dir"/bench/bench_*; do
    [ -x "$exe" ] || continue
    echo "== $(basename "$exe")"
    "$exe" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || status=1
done
exit $status
