#!/usr/bin/env bash
# A tool answers its command line as a command does: --help on stdout with status 0, naming
# the same options as the tool's usage lines in the README; --version with the station's
# version; an unknown option or a missing value in one line on stderr, with status 2.
#   command_line.sh TOOL_PATH TOOL_NAME VERSION README -- ARGUMENTS_LACKING_A_VALUE...
set -uo pipefail
tool=$1 name=$2 version=$3 readme=$4
shift 5
lacking=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL $1"
    failures=$((failures + 1))
}

run() {  # run ARGUMENTS...: status in $status, output in $work/out and $work/err
    QT_QPA_PLATFORM=offscreen "$tool" "$@" >"$work/out" 2>"$work/err"
    status=$?
}

options_in() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }

# case NAME EXPECTED_STATUS STDOUT_REGEX STDERR_REGEX -- ARGUMENTS...
# An empty regex wants the stream empty; stderr, when not empty, is one line.
case_() {
    local label=$1 want_status=$2 want_out=$3 want_err=$4
    shift 5
    run "$@"
    local problems=()
    [ "$status" -eq "$want_status" ] || problems+=("status $status, not $want_status")
    if [ -z "$want_out" ]; then
        [ -s "$work/out" ] && problems+=("stdout not empty")
    elif ! grep -Eq -- "$want_out" "$work/out"; then
        problems+=("stdout lacks /$want_out/")
    fi
    if [ -z "$want_err" ]; then
        [ -s "$work/err" ] && problems+=("stderr not empty")
    else
        grep -Eq -- "$want_err" "$work/err" || problems+=("stderr lacks /$want_err/")
        [ "$(wc -l <"$work/err")" -eq 1 ] || problems+=("stderr is not one line")
    fi
    if [ "${#problems[@]}" -eq 0 ]; then
        echo "ok   $label"
    else
        fail "$label: ${problems[*]}"
        sed 's/^/    out: /' "$work/out" | head -5
        sed 's/^/    err: /' "$work/err" | head -5
    fi
}

case_ "--help" 0 "usage: $name" "" -- --help
case_ "-h" 0 "usage: $name" "" -- -h
case_ "--version" 0 "^$name $version\$" "" -- --version
case_ "unknown option" 2 "" "^$name: unknown option --no-such-option" -- --no-such-option
case_ "missing value" 2 "" "^$name: ${lacking[-1]} wants a value" -- "${lacking[@]}"

# Every option of --help is in the README's lines for the tool, and the other way round.
run --help
options_in <"$work/out" >"$work/help_options"
# (a tool's line in a code block, and the indented lines that continue it)
awk -v tool="^(build/[^ ]*/)?$name( |\$)" '
    /^```/ { code = !code; usage = 0; next }
    code && $0 ~ tool { usage = 1; print; next }
    code && usage && /^[ \t]/ { print; next }
    { usage = 0 }' "$readme" | options_in >"$work/readme_options"
if diff -u "$work/help_options" "$work/readme_options" >"$work/diff"; then
    echo "ok   README and --help name the same options"
else
    fail "README and --help name different options (- help only, + README only):"
    sed 's/^/    /' "$work/diff"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
