#!/usr/bin/env bash
# Runs every example command of the READMEs as written: the lines of each
# fenced block marked `sh`, from the top of a copy of the repository whose
# build/release is the build under test. A command that fails names its
# README and line.
#   readme_examples.sh SOURCE_DIR BUILD_DIR README...
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build"
ln -s "$build" "$work/build/release"
for item in examples tools; do
    ln -s "$src/$item" "$work/$item"
done

# As if the reader had typed the top-level README's PATH line once.
export PATH="$work/build/release/bin:$PATH"

failures=0
for readme in "$@"; do
    # Each runnable command with its line number: lines inside ```sh blocks
    # (indented blocks in lists too), continuation lines joined.
    commands=$(awk '
        /^[ \t]*```sh[ \t]*$/ { inside = 1; next }
        /^[ \t]*```/          { inside = 0; next }
        inside {
            line = $0
            sub(/^[ \t]+/, "", line)
            if (pending != "") { pending = pending " " line } else { start = NR; pending = line }
            if (pending ~ /\\$/) { sub(/\\$/, "", pending); next }
            if (pending != "") print start "\t" pending
            pending = ""
        }' "$src/$readme")
    [[ -n $commands ]] || { echo "FAIL: $readme has no examples in sh blocks"; failures=$((failures + 1)); continue; }
    # One shell per README, so an example may use what an earlier one made.
    script="$work/$(echo "$readme" | tr / _).sh"
    {
        echo 'cd "$1"'
        while IFS=$'\t' read -r number command; do
            # A group of its own, so the command's own redirections and
            # comments stay its own.
            printf '{\n%s\n} >"$2/out" 2>&1 || { echo "FAIL: %s:%s exits with $?: %s"; cat "$2/out"; exit 1; }\n' \
                "$command" "$readme" "$number" "${command//\"/\\\"}"
            printf 'echo "ok   %s:%s"\n' "$readme" "$number"
        done <<<"$commands"
    } >"$script"
    mkdir -p "$work/logs"
    (cd "$work" && bash "$script" "$work" "$work/logs") || failures=$((failures + 1))
done
exit $((failures > 0))
