#!/usr/bin/env bash
# Every setting that the program's --help lists is described where a user looks for it: a row of
# the settings table in docs/headless.md and an entry of ENVIRONMENT in the manual page
# (docs/quorvane.6.in), and neither describes a setting that --help does not list. The same for
# the exit codes: the table of docs/headless.md and EXIT STATUS in the manual page list the same.
#
#   settings_documented.sh PROGRAM SOURCE_DIR
set -u
program=$1
source_dir=$2
guide=$source_dir/docs/headless.md
manual=$source_dir/docs/quorvane.6.in
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

listed=$("$program" --help | sed -n 's/^  \(QUORVANE_[A-Z_]*\)=.*/\1/p' | sort)
[ -n "$listed" ] || fail "--help lists no settings"
# The settings table is the one headed "| setting | meaning |".
in_guide=$(sed -n '/^| setting | meaning |$/,/^$/p' "$guide" | sed -n 's/^| `\(QUORVANE_[A-Z_]*\).*/\1/p' | sort)
in_manual=$(sed -n '/^\.SH ENVIRONMENT$/,/^\.SH /p' "$manual" | sed -n 's/^\.BR \(QUORVANE_[A-Z_]*\) .*/\1/p' | sort)
[ "$in_guide" = "$listed" ] || fail "docs/headless.md describes '$(echo $in_guide)', --help lists '$(echo $listed)'"
[ "$in_manual" = "$listed" ] || fail "the manual page describes '$(echo $in_manual)', --help lists '$(echo $listed)'"

codes_guide=$(sed -n '/^## Exit codes$/,/^## /p' "$guide" | sed -n 's/^| \([0-9][0-9]*\) |.*/\1/p' | sort -n)
codes_manual=$(sed -n '/^\.SH EXIT STATUS$/,/^\.SH /p' "$manual" | sed -n '/^\.TP$/{n;s/^\.B \([0-9][0-9]*\)$/\1/p}' | sort -n)
[ -n "$codes_guide" ] || fail "docs/headless.md lists no exit codes"
[ "$codes_guide" = "$codes_manual" ] ||
    fail "docs/headless.md lists the exit codes '$(echo $codes_guide)', the manual page '$(echo $codes_manual)'"

[ "$failures" -eq 0 ] && echo "settings documented: $(echo $listed) and the exit codes $(echo $codes_guide)"
[ "$failures" -eq 0 ]
