#!/usr/bin/env bash
# Runs the libFuzzer targets of the fuzz build (make fuzz, make test):
#   tools/run-fuzz.sh replay             every file of Fuzz/corpus/<name>/ through its target, once
#   tools/run-fuzz.sh run SECONDS        every target for SECONDS, side by side, from its corpus
# The corpora in the tree are only read: what a run finds goes to build/fuzz/work/<name>/. A crash,
# a leak, a sanitizer report or an input that runs longer than 10 s stops that target and fails
# the run, and is kept as build/fuzz/artifacts/<name>-<kind>-<hash>; once the fault is mended the
# input goes into Fuzz/corpus/<name>/ as a regression case, which every replay then runs whole
# (the fuzzing itself makes inputs of at most 4096 bytes).
# Each run ends with the figures of every target: inputs executed, their rate, and the coverage:
# the edges reached of all the instrumented edges linked into the target (the reader and the
# libraries it is linked with), and libFuzzer's finer features.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/fuzz/Fuzz
corpus=$here/Fuzz/corpus
work=$here/build/fuzz/work
artifacts=$here/build/fuzz/artifacts
logs=$here/build/fuzz/logs
# One target per Fuzz/<name>_fuzz.cpp, as Fuzz/CMakeLists.txt builds them.
targets=()
for source in "$here"/Fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" _fuzz.cpp)")
done

# Readable stacks: the sanitizers look for llvm-symbolizer on the path, Debian keeps it aside.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for name in "${targets[@]}"; do
    [ -x "$build/fuzz_$name" ] || { echo "run-fuzz: $build/fuzz_$name is missing: build the fuzz preset first" >&2; exit 2; }
done
mkdir -p "$artifacts" "$logs"

replay() {
    local name status=0
    for name in "${targets[@]}"; do
        local files=("$corpus/$name"/*)
        if "$build/fuzz_$name" -timeout=10 "${files[@]}" >"$logs/$name-replay.txt" 2>&1; then
            echo "replay $name: ${#files[@]} corpus files, no fault"
        else
            echo "replay $name: FAILED (last lines of $logs/$name-replay.txt):" >&2
            tail -n 40 "$logs/$name-replay.txt" >&2
            status=1
        fi
    done
    return $status
}

run() {
    local seconds=$1 name status=0
    local pids=()
    for name in "${targets[@]}"; do
        mkdir -p "$work/$name"
        "$build/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" "$work/$name" "$corpus/$name" >"$logs/$name-run.txt" 2>&1 &
        pids+=($!)
    done
    local i
    for i in "${!targets[@]}"; do
        name=${targets[$i]}
        if ! wait "${pids[$i]}"; then
            echo "fuzz $name: FAILED, input kept in $artifacts (last lines of $logs/$name-run.txt):" >&2
            tail -n 60 "$logs/$name-run.txt" >&2
            status=1
        fi
    done
    printf '%-16s %12s %10s %10s %9s %8s\n' target executions "exec/s" edges features corpus
    for name in "${targets[@]}"; do
        local log=$logs/$name-run.txt done_line
        done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
        local execs rate edges features units
        execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
        edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")/$(sed -n 's/.*(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -n 1)
        features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
        units=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$done_line")
        printf '%-16s %12s %10s %10s %9s %8s\n' "$name" "${execs:--}" "${rate:--}" "${edges:--}" "${features:--}" \
            "${units:--}"
    done
    return $status
}

case ${1:-} in
replay) replay ;;
run) run "${2:?run needs the seconds each target runs}" ;;
*)
    echo "usage: $0 replay | run SECONDS" >&2
    exit 2
    ;;
esac
