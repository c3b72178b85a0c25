#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60), or for FUZZ_RUNS inputs each when that
# is set, over a scratch copy of its corpus with its dictionary, and reports how many inputs ran
# (the memo's target runs the real memo in an offscreen application: about 2000 inputs a second
# on one core, where the core's targets run tens of thousands); then the window
# fuzzer for EVENTS random events (default a million) against the real log book window, under
# the sanitizers. Needs the clang fuzz build and the sanitizer build: ./test.sh makes both.
#   bench/fuzz.sh 60                          a minute each
#   FUZZ_RUNS=10000000 bench/fuzz.sh          ten million inputs each (the memo's: 1.5 hours)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
events=${2:-1000000}
for target in regionstream memo; do
    work=$(mktemp -d)
    cp -r "tests/fuzz/corpus/$target/." "$work/"
    limit=(-max_total_time="$seconds")
    [[ -n ${FUZZ_RUNS:-} ]] && limit=(-runs="$FUZZ_RUNS")
    dict=()
    [[ -f tests/fuzz/$target.dict ]] && dict=(-dict="tests/fuzz/$target.dict")
    QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        build-fuzz/bin/fuzz_$target "${limit[@]}" "${dict[@]}" -max_len=65536 "$work" 2>"$work.log" ||
        { tail -n 40 "$work.log"; echo "fuzz_$target found a failure (inputs in $work)"; exit 1; }
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work.log"), corpus $(find "$work" -mindepth 1 -maxdepth 1 | wc -l) inputs"
    rm -rf "$work" "$work.log"
done
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
sequences=$(((events + 399) / 400))
start=$(date +%s)
QT_QPA_PLATFORM=offscreen build-asan/bin/logbook_window_fuzz --seed "${SEED:-$start}" \
    --sequences "$sequences" --events 400 2>/dev/null | head -n1
echo "logbook_window_fuzz: $((sequences * 400)) events in $(($(date +%s) - start)) s"
