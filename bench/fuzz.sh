#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60) over a scratch copy of its corpus and
# reports how many inputs ran. Needs the clang fuzz build: ./test.sh makes it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
for target in regionstream logtext; do
    work=$(mktemp -d)
    cp -r "tests/fuzz/corpus/$target/." "$work/"
    build-fuzz/bin/fuzz_$target -max_total_time="$seconds" -max_len=65536 "$work" 2>"$work.log" ||
        { tail -n 40 "$work.log"; echo "fuzz_$target found a failure (inputs in $work)"; exit 1; }
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work.log"), corpus $(ls "$work" | wc -l) inputs"
    rm -rf "$work" "$work.log"
done
