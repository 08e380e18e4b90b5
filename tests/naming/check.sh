#!/usr/bin/env bash
# The naming check (CTest "naming"): clang-tidy with the rules of naming.clang-tidy over every
# source file of src/ and the headers of src/ they include, with the build's own compile
# commands, one file per core. Any warning fails. First the rules must flag exactly the marked
# lines of planted.cpp, so that a rule that stopped biting (a misspelt option is ignored
# silently) fails here too.
#   tests/naming/check.sh <clang-tidy> <source dir> <build dir>
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <clang-tidy> <source dir> <build dir>" >&2
    exit 2
fi
tidy=$1
root=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
here="$root/tests/naming"
config="$here/naming.clang-tidy"

if ! command -v "$tidy" >/dev/null; then
    echo "naming: $tidy not found; scripts/setup.sh installs clang-tidy" >&2
    exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "naming: $build/compile_commands.json is missing (CMAKE_EXPORT_COMPILE_COMMANDS)" >&2
    exit 1
fi

# The rules bite: the lines they flag in the planted file are the lines marked for it.
planted="$here/planted.cpp"
expected=$(grep -n '// flagged$' "$planted" | cut -d: -f1)
found=$("$tidy" --quiet --config-file="$config" "$planted" -- -std=c++17 2>/dev/null |
    grep -E '^[^ ]*planted\.cpp:[0-9]+:[0-9]+: warning:' | cut -d: -f2 | sort -n -u || true)
if [ "$found" != "$expected" ]; then
    echo "naming: the rules do not flag exactly the marked lines of $planted" >&2
    echo "marked:  $(echo $expected)" >&2
    echo "flagged: $(echo $found)" >&2
    exit 1
fi

# Every source file, in parallel; a file's output and status are kept apart from the others'.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Headers of src/ only, matched as the absolute paths of the compile commands' include paths.
filter="^$(printf '%s' "$root/src/" | sed 's/[][\.*^$(){}?+|]/\\&/g')"
check_one() {
    local name=${1//\//_}
    local status=0
    "$tidy" --quiet --config-file="$config" -p "$build" --header-filter="$filter" "$root/$1" \
        >"$out/$name.log" 2>&1 || status=$?
    echo "$status" >"$out/$name.status"
}
export -f check_one
export tidy config build root filter out
count=$(cd "$root" && find src -name '*.cpp' | wc -l)
(cd "$root" && find src -name '*.cpp' -print0 | sort -z |
    xargs -0 -n 1 -P "$(nproc)" bash -c 'check_one "$1"' _)

failed=0
for status in "$out"/*.status; do
    if [ "$(cat "$status")" != 0 ]; then
        log=${status%.status}.log
        echo "naming: clang-tidy failed on ${log##*/} (status $(cat "$status")):" >&2
        cat "$log" >&2
        failed=1
    fi
done
# A header's warning comes once from every file that includes it.
warnings=$(cat "$out"/*.log | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' |
    sed "s|^$root/||" | sort -u || true)
if [ -n "$warnings" ]; then
    echo "$warnings"
    echo "naming: names that break the rules of HACKING.md: $(echo "$warnings" | wc -l)" \
        "(designed names are listed in tests/naming/naming.clang-tidy)" >&2
    failed=1
fi
if [ "$failed" = 0 ]; then
    echo "naming: $count files of src/ and their headers keep the naming rules"
fi
exit "$failed"
