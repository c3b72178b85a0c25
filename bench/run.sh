#!/usr/bin/env bash
# Runs every benchmark of the project and prints one table: each figure beside its target and
# beside a floor or a peer measured in the same run (reading the same file with cat for loading,
# writing it with cp for saving, an empty Qt window for start-up, glogg, a read-only log viewer,
# for showing a large log), with the ratio. glogg is installed here only: it is a peer to
# measure against, not something the programs use.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ltkw_install "${LTKW_TEST_PACKAGES[@]}" glogg >&2
ltkw_build >/dev/null
source scripts/xserver.sh
bin=$PWD/build/bin
data=$(mktemp -d)
cleanup() {
    umount "$data/disk" 2>/dev/null || true
    scripts/private-cups.sh stop "$data/cups" || true
    if [[ -n ${backdrop_pid:-} ]]; then kill "$backdrop_pid" 2>/dev/null || true; fi
    ltkw_stop_xserver
    rm -rf "$data"
}
trap cleanup EXIT
trap 'echo "bench/run.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR
ltkw_start_xserver
CUPS_SERVER=$(scripts/private-cups.sh start "$data/cups")
# The private queue, whatever default printer the user chose (~/.cups/lpoptions, PRINTER).
export CUPS_SERVER LPDEST=ltkw

echo "Making the test data..." >&2
mkdir -p "$data/Logboek" "$data/many" "$data/start/Logboek" "$data/huge/Logboek" \
    "$data/ten/Logboek" "$data/small/Logboek" "$data/twelve/Logboek" "$data/home"
awk 'BEGIN { for (i = 0; i < 1346000; i++)
    printf "Speler %d: oefening %d, woord letterkwast %d - goed, score %d van 10\r\n", i % 40, i, i * 7, i % 11 }' \
    > "$data/Logboek/groot.log"
awk 'BEGIN { for (i = 0; i < 100000; i++)
    printf "Speler %d: oefening %d, woord letterkwast - goed\r\n", i % 40, i }' > "$data/Logboek/print.log"
(cd "$data/many" && for i in $(seq 1 10000); do printf 'x\r\n' > "log$i.log"; done)
# One log alone in a log folder, for whole-process runs that open it with one key.
ln "$data/Logboek/groot.log" "$data/huge/Logboek/groot.log"
head -c 10485760 "$data/Logboek/groot.log" > "$data/ten/Logboek/tien.log"
head -n 200 "$data/Logboek/groot.log" > "$data/small/Logboek/klein.log"
head -c 12000 "$data/Logboek/groot.log" > "$data/twelve/Logboek/twaalf.log"
cp examples/Logboek/*.log "$data/start/Logboek/"
# shellcheck disable=SC2016 # $PWD is the game's, where it runs
printf '#!/bin/sh\n: > "$PWD/game-started"\n' > "$data/start/kwastgame.exe"
chmod +x "$data/start/kwastgame.exe"
# A Windows game (it starts with "MZ") and a stand-in wine on PATH that notes it was started:
# the launcher's own time to hand the game to wine, asking the desktop for its association first.
mkdir -p "$data/windows" "$data/windows-bin"
printf 'MZ\220\0' > "$data/windows/kwastgame.exe"
# shellcheck disable=SC2016
printf '#!/bin/sh\n: > "$PWD/game-started"\n' > "$data/windows-bin/wine"
chmod +x "$data/windows-bin/wine"

rows=()
row() { rows+=("$(printf '| %s | %s | %s | %s | %s |' "$@")"); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else print "-" }'; }
# Milliseconds of the fastest of three runs of a command.
fastest_ms() {
    local best=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        local ms=$(((end - start) / 1000000))
        [[ -z $best || $ms -lt $best ]] && best=$ms
    done
    echo "$best"
}
# The fastest of three in-process runs, as LTKW_LOG starts the viewer: its milliseconds
# in INPROC_MS, the CPU milliseconds of the process meanwhile in INPROC_CPU and its peak MiB in
# INPROC_MIB. A run that fails ends the table with its message.
inproc() {
    INPROC_MS='' INPROC_MIB='' INPROC_CPU='' INPROC_TURN=''
    local out secs mib cpu ms
    for _ in 1 2 3; do
        if ! out=$(QT_QPA_PLATFORM=offscreen \
            "$bin/ltkw_logbook_bench" "$@" 2>"$data/inproc.err"); then
            echo "bench/run.sh: ltkw_logbook_bench $* failed:" >&2
            cat "$data/inproc.err" >&2
            exit 1
        fi
        read -r _ secs mib cpu <<<"$out"
        ms=$(awk -v s="$secs" 'BEGIN { printf "%d", s * 1000 }')
        if [[ -z $INPROC_MS || $ms -lt $INPROC_MS ]]; then
            INPROC_MS=$ms INPROC_MIB=$mib
            INPROC_CPU=$(awk -v s="$cpu" 'BEGIN { printf "%d", s * 1000 }')
            INPROC_TURN=$(awk '/^longest-turn/ { print $2 }' <<<"$out")
        fi
    done
}

# Median of five whole-process runs of bench/open_to_idle.sh: "<CPU ms> <ms to idle> <MiB>".
median_of_5() {
    local runs=()
    for _ in 1 2 3 4 5; do runs+=("$("$@")"); done
    printf '%s\n' "${runs[@]}" | sort -n -k1,1 | sed -n 3p
}

echo "Showing a 100 MB log: the viewer and glogg, whole processes in paired rounds..." >&2
# Each round: the viewer as users start it, the viewer with the C library asking for large pages
# (which LTKW_LOG once set), and glogg on the same file, one after the other: the CPU of the whole
# process from its start until it is idle with the log shown (the viewer opens it on the Down key).
paired=()
for _ in 1 2 3 4 5 6 7; do
    read -r with_cpu _ with_mib < <(bench/open_to_idle.sh "$data/huge" \
        'Letterkwast Kiem - Logboek' Down -- "$bin/LTKW_LOG")
    read -r without_cpu _ without_mib < <(GLIBC_TUNABLES=glibc.malloc.hugetlb=1 \
        bench/open_to_idle.sh "$data/huge" 'Letterkwast Kiem - Logboek' Down -- "$bin/LTKW_LOG")
    read -r glogg_cpu _ glogg_mib < <(env HOME="$data/home" bench/open_to_idle.sh \
        "$data/huge" glogg - -- glogg "$data/huge/Logboek/groot.log")
    paired+=("$with_cpu $without_cpu $glogg_cpu $with_mib $without_mib $glogg_mib")
done
# "<median> <worst>" of a column, or of the ratio of two columns round by round.
column_of() { printf '%s\n' "${paired[@]}" | awk -v c="$1" '{ print $c }' | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[NR] }'; }
ratio_of() { printf '%s\n' "${paired[@]}" | awk -v a="$1" -v b="$2" '{ printf "%.2f\n", $a / $b }' |
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] "x", "worst " v[NR] "x" }'; }
read -r with_med with_worst < <(column_of 1)
read -r without_med without_worst < <(column_of 2)
read -r glogg_med _ < <(column_of 3)
read -r _ with_peak < <(column_of 4)
read -r _ without_peak < <(column_of 5)
read -r glogg_peak _ < <(column_of 6)
row "viewer: start, key, 100 MB log shown, idle: CPU of the whole process, 7 paired rounds" \
    "median $with_med ms, worst $with_worst ms; peak $with_peak MiB" "0.8x glogg; 310 MiB" \
    "glogg: median $glogg_med ms, $glogg_peak MiB" "$(ratio_of 1 3)"
row "the same viewer asking for large pages (glibc.malloc.hugetlb=1), in the same rounds" \
    "median $without_med ms, worst $without_worst ms; peak $without_peak MiB" "0.8x glogg; 310 MiB" \
    "glogg: median $glogg_med ms" "$(ratio_of 2 3)"

# The viewer's own word on when the first screen of a log is painted and when all of it is in.
first_screen_median() { # DIR
    local runs=()
    for _ in 1 2 3 4 5; do runs+=("$(bench/first_screen.sh "$1" Down -- "$bin/LTKW_LOG")"); done
    printf '%s\n' "${runs[@]}" | sort -n -k1,1 | sed -n 3p
}
read -r huge_first huge_all < <(first_screen_median "$data/huge")
read -r twelve_first _ < <(first_screen_median "$data/twelve")
row "viewer: from the key to the first screen of the 100 MB log painted (median of 5)" \
    "$huge_first ms (all of it in after $huge_all ms)" "5x a 12 kB log's" \
    "a 12 kB log: $twelve_first ms" "$(ratio "$huge_first" "$twelve_first")"
# The large pages' own cost, round by round: more than 1.0x in any round, and LTKW_LOG does well
# not to ask for them.
row "large pages asked for against not, in the same rounds" "$(ratio_of 2 1)" "-" "-" "-"
read -r ten_cpu ten_ms _ < <(median_of_5 bench/open_to_idle.sh "$data/ten" \
    'Letterkwast Kiem - Logboek' Down -- "$bin/LTKW_LOG")
read -r gten_cpu gten_ms _ < <(median_of_5 env HOME="$data/home" bench/open_to_idle.sh \
    "$data/ten" glogg - -- glogg "$data/ten/Logboek/tien.log")
row "viewer: start, key, 10 MB log shown, idle (median of 5)" \
    "$ten_cpu ms CPU, $ten_ms ms from the key" "-" \
    "glogg: $gten_cpu ms CPU, $gten_ms ms from its start" "$(ratio "$ten_cpu" "$gten_cpu")"

echo "Loading, saving, listing, printing..." >&2
inproc load "$data/Logboek/groot.log"
load_ms=$INPROC_MS load_mib=$INPROC_MIB load_turn=$INPROC_TURN
cat_ms=$(fastest_ms cat "$data/Logboek/groot.log")
row "load and show a 100 MB log (1.35 M lines), in process" "$load_ms ms, $load_mib MiB peak" "350 ms, 260 MiB" "cat: $cat_ms ms" "$(ratio "$load_ms" "$cat_ms")"
# While the log comes in, the window answers between slices: the longest turn of its event loop
# is the longest a key or a window manager's ping waits.
row "the event loop's longest turn while the 100 MB log comes in, in process" "$load_turn ms" \
    "150 ms (a window manager's ping)" "-" "-"
# The floor for the same document: Qt alone, built as plainly as it can be.
inproc plain "$data/Logboek/groot.log"
row "load of the 100 MB log beside the same document built by Qt alone, in process" \
    "$load_ms ms, $load_mib MiB peak" "-" \
    "Qt alone (QPlainTextEdit, Latin-1, 64 lines a paragraph): $INPROC_MS ms, $INPROC_MIB MiB" \
    "$(ratio "$load_ms" "$INPROC_MS")"
inproc load "$data/ten/Logboek/tien.log"
ten_load_ms=$INPROC_MS
row "load and show a 10 MB log, in process" "$ten_load_ms ms" "40 ms" "-" "-"
inproc load "$data/small/Logboek/klein.log"
small_load_ms=$INPROC_MS
row "load and show a 200-line log, in process" "$small_load_ms ms" "16 ms (a frame)" "-" "-"

inproc save "$data/Logboek/groot.log"
save_ms=$INPROC_MS save_mib=$INPROC_MIB save_cpu=$INPROC_CPU
cp_ms=$(fastest_ms cp "$data/Logboek/groot.log" "$data/copy.log")
# The durable floor: a copy that reaches the disk, as a save does before it replaces the file.
dd_ms=$(fastest_ms dd if="$data/Logboek/groot.log" of="$data/copy.log" bs=1M conv=fdatasync)
row "save a 100 MB log again, from the name given (it reaches the disk)" \
    "$save_ms ms, $save_cpu ms CPU, $save_mib MiB peak" "5x cp, 2x dd" \
    "cp: $cp_ms ms; dd conv=fdatasync: $dd_ms ms" \
    "$(ratio "$save_ms" "$cp_ms") cp, $(ratio "$save_ms" "$dd_ms") dd"

inproc list "$data/many"
list_ms=$INPROC_MS list_mib=$INPROC_MIB
ls_ms=$(fastest_ms ls -f "$data/many")
row "list a folder of 10,000 logs" "$list_ms ms, $list_mib MiB peak" "150 ms" "ls -f: $ls_ms ms" "$(ratio "$list_ms" "$ls_ms")"

echo "Finding, following the log folder..." >&2
found=$(QT_QPA_PLATFORM=offscreen \
    "$bin/ltkw_logbook_bench" find "$data/Logboek/groot.log" 2>/dev/null)
read -r _ next_ms next_mb < <(grep '^next' <<<"$found")
read -r _ count_ms count_held count_said < <(grep '^count' <<<"$found")
row "find: the next match $next_mb MB on in the 100 MB log, as typed" "$next_ms ms" "20 ms" "-" "-"
row "find: count every match of a word on every line ($count_said), in slices" \
    "$count_ms ms, the loop held at most $count_held ms" "500 ms, a frame (16 ms)" "-" "-"
read -r _ step_ms step_held _ < <(grep '^step' <<<"$found")
row "find: the next match once counted, of a word found once in the 100 MB log" \
    "$step_ms ms, the loop held at most $step_held ms" "a frame (16 ms)" "-" "-"
read -r _ added_count_ms _ added_said < <(grep '^added' <<<"$found")
row "find: the count of every line's word after a line is added ($added_said)" \
    "$added_count_ms ms" "a frame (16 ms)" "-" "-"
read -r _ same_ms added_ms storm_ms storm_floor lines_ms lines_floor listed < <(
    QT_QPA_PLATFORM=offscreen "$bin/ltkw_logbook_bench" follow "$data/many" 2>/dev/null)
row "list follows a folder of $listed logs: re-read with no change / one log more" \
    "$same_ms ms / $added_ms ms" "a few ms" "ls -f: $ls_ms ms" "$(ratio "$same_ms" "$ls_ms")"
row "list follows: a log made or removed every 20 ms, CPU each second" "$storm_ms ms" \
    "a few ms above the floor" "the same storm, no list: $storm_floor ms" "$(ratio "$storm_ms" "$storm_floor")"
row "list follows: a line appended to a log every 20 ms, CPU each second" "$lines_ms ms" \
    "a few ms above the floor" "the same storm, no list: $lines_floor ms" "$(ratio "$lines_ms" "$lines_floor")"
appended=$(QT_QPA_PLATFORM=offscreen \
    "$bin/ltkw_logbook_bench" append "$data/Logboek/groot.log" 2>/dev/null)
append_ms=$(awk '/^append/ { print $2 }' <<<"$appended")
row "the shown 100 MB log follows its file: one line added, CPU until it shows" "$append_ms ms" \
    "5 ms" "-" "-"
read -r _ poll_ms inotify_ms polled < <(
    QT_QPA_PLATFORM=offscreen "$bin/ltkw_logbook_bench" poll "$data/polled" 2>/dev/null)
row "list follows by polling a folder of $polled logs: CPU each second" "$poll_ms ms" "a few ms" \
    "the same folder by inotify: $inotify_ms ms" "$(ratio "$poll_ms" "$inotify_ms")"

inproc print "$data/Logboek/print.log"
print_ms=$INPROC_MS print_mib=$INPROC_MIB print_cpu=$INPROC_CPU
job=$(find "$data/cups/spool" -maxdepth 1 -name 'd*-001' -printf '%T@ %p\n' | sort -n | tail -n1 |
    cut -d' ' -f2-)
lp_ms=$(fastest_ms lp "$job")
pages=$(pdfinfo "$job" | awk '/^Pages:/ { print $2 }')
row "print 100,000 lines ($pages pages) into CUPS" "$print_ms ms, $print_cpu ms CPU, $print_mib MiB peak" \
    "2000 ms, 1700 ms CPU, 83 MiB" "lp of its PDF: $lp_ms ms" "$(ratio "$print_ms" "$lp_ms")"

echo "Deleting across file systems..." >&2
# A log on a file system without a trash of its own (a tmpfs) is copied into the home trash on
# another: a 2 GB log that is a few lines and a hole (a crashed game's), and 100 MB of lines.
# The copy's time and the MiB it takes in the trash, beside cp of the same file.
mkdir -p "$data/disk" "$data/xdg"
if mount -t tmpfs -o size=512m ltkw-bench "$data/disk" 2>/dev/null; then
    mkdir -p "$data/disk/Logboek"
    # Fastest of three: "<ms> <MiB in the trash>" of the log made by the command after the name.
    trash_ms() {
        local name=$1 best='' mib='' out secs ms
        shift
        for _ in 1 2 3; do
            rm -rf "$data/xdg/Trash"
            "$@" "$data/disk/Logboek/$name"
            out=$(XDG_DATA_HOME="$data/xdg" QT_QPA_PLATFORM=offscreen \
                "$bin/ltkw_logbook_bench" trash "$data/disk/Logboek/$name")
            read -r _ secs _ <<<"$out"
            ms=$(awk -v s="$secs" 'BEGIN { printf "%d", s * 1000 }')
            if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
            mib=$(du -m "$data/xdg/Trash/files/$name" | cut -f1)
        done
        echo "$best $mib"
    }
    sparse_log() { printf 'Speler 1: oefening 1\r\n' > "$1" && truncate -s 2G "$1"; }
    dense_log() { head -c 104857600 "$data/Logboek/groot.log" > "$1"; }
    read -r sparse_ms sparse_mib < <(trash_ms gestopt.log sparse_log)
    read -r dense_ms dense_mib < <(trash_ms honderd.log dense_log)
    sparse_log "$data/disk/sparse.log"
    dense_log "$data/disk/dense.log"
    cp_sparse_ms=$(fastest_ms cp "$data/disk/sparse.log" "$data/cp-sparse.log")
    cp_dense_ms=$(fastest_ms cp "$data/disk/dense.log" "$data/cp-dense.log")
    cp_sparse_mib=$(du -m "$data/cp-sparse.log" | cut -f1)
    rm -f "$data/cp-sparse.log" "$data/cp-dense.log"
    umount "$data/disk"
    row "delete a 2 GB log of a few lines and a hole from another file system (copied)" \
        "$sparse_ms ms, $sparse_mib MiB in the trash" "500 ms, 1 MiB" \
        "cp: $cp_sparse_ms ms, $cp_sparse_mib MiB" "$(ratio "$sparse_ms" "$cp_sparse_ms")"
    row "delete a 100 MB log from another file system (copied)" \
        "$dense_ms ms, $dense_mib MiB in the trash" "1000 ms" "cp: $cp_dense_ms ms" \
        "$(ratio "$dense_ms" "$cp_dense_ms")"
else
    row "delete a log from another file system" "not measured: cannot mount a tmpfs" "-" "-" "-"
fi

echo "Start-up..." >&2
read -r _ empty_ms _ empty_cpu < <("$bin/ltkw_startup_bench" 10 "$data/start" 5 5 4a7a9c -- "$bin/ltkw_backdrop")
# The same window with a line of text: what setting up the fonts and drawing text adds.
read -r _ text_ms _ text_cpu < <("$bin/ltkw_startup_bench" 10 "$data/start" 5 5 4a7a9c -- "$bin/ltkw_backdrop" --text)
read -r _ viewer_ms _ viewer_cpu < <("$bin/ltkw_startup_bench" 10 "$data/start" 560 250 ffcd78 -- "$bin/LTKW_LOG")
row "viewer: start to first painted window (median of 10)" "$viewer_ms ms, $viewer_cpu ms CPU" "300 ms, 1.3x the empty window's CPU" \
    "empty Qt window: $empty_ms ms, $empty_cpu ms CPU" "$(ratio "$viewer_cpu" "$empty_cpu") CPU"
row "viewer: start to first painted window, beside a window with one line of text" \
    "$viewer_ms ms, $viewer_cpu ms CPU" "-" \
    "Qt window with a line of text: $text_ms ms, $text_cpu ms CPU" "$(ratio "$viewer_cpu" "$text_cpu") CPU"
# Instructions from the start until the window first goes to the display (the first flush of its
# backing store, counted by callgrind): the same in every run, where the CPU times above vary by
# milliseconds from run to run.
first_flush_instructions() { # DIR PROGRAM [ARGUMENT...]
    local out pid
    out=$(mktemp -d)
    (cd "$1" && exec valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
        --dump-before='QBackingStore::flush*' "${@:2}" >/dev/null 2>&1) &
    pid=$!
    # The first dump is whole once its totals are written.
    for _ in $(seq 1200); do
        grep -q '^totals:' "$out/cg.1" 2>/dev/null && break
        sleep 0.05
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk '/^totals:/ { printf "%.1f", $2 / 1e6 }' "$out/cg.1" 2>/dev/null || echo "-"
    rm -rf "$out"
}
empty_mi=$(first_flush_instructions "$data/start" "$bin/ltkw_backdrop")
text_mi=$(first_flush_instructions "$data/start" "$bin/ltkw_backdrop" --text)
viewer_mi=$(first_flush_instructions "$data/start" "$PWD/build/libexec/letterkwast/ltkw-log-viewer")
row "viewer: instructions from start to the first drawing (callgrind)" "$viewer_mi M" "-" \
    "empty Qt window: $empty_mi M; with a line of text: $text_mi M" \
    "$(ratio "$viewer_mi" "$empty_mi"); $(ratio "$viewer_mi" "$text_mi")"
splash=$(convert assets/launcher/splash.png -crop 1x1+70+130 -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p')
launch=$("$bin/ltkw_startup_bench" 10 "$data/start" $((442 + 70)) $((360 + 130)) "$splash" --game "$data/start/game-started" -- "$bin/Letterkwast")
splash_ms=$(awk '/^paint/ { print $2 }' <<<"$launch")
game_ms=$(awk '/^game/ { print $2 }' <<<"$launch")
row "launcher: start to splash painted (median of 10)" "$splash_ms ms" "200 ms" "empty Qt window: $empty_ms ms" "$(ratio "$splash_ms" "$empty_ms")"
row "launcher: start to game started (median of 10)" "$game_ms ms" "200 ms" "empty Qt window: $empty_ms ms" "$(ratio "$game_ms" "$empty_ms")"
launch=$(PATH="$data/windows-bin:$PATH" "$bin/ltkw_startup_bench" 10 "$data/windows" $((442 + 70)) $((360 + 130)) "$splash" --game "$data/windows/game-started" -- "$bin/Letterkwast")
windows_ms=$(awk '/^game/ { print $2 }' <<<"$launch")
row "launcher: start to a Windows game handed to wine (median of 10)" "$windows_ms ms" "200 ms" "a script game: $game_ms ms" "$(ratio "$windows_ms" "$game_ms")"

echo "Outline and core..." >&2
outline=$("$bin/ltkw_launcher_bench" --benchmark_color=false 2>/dev/null)
apply_us=$(awk '/^ReadAndApplyOutline/ { print $2 }' <<<"$outline")
row "read and apply the splash outline" "$apply_us us" "1000 us" "-" "-"
device_ms=$(awk '/^DevicePictureOfTheSplash\/150/ { print $2 }' <<<"$outline")
row "the splash and its outline in device pixels at 1.5 (a scaled screen's start)" "$device_ms ms" "50 ms" "-" "-"
core=$("$bin/ltkw_core_bench" --benchmark_color=false 2>/dev/null)
decode_ms=$(awk '/^ReadUtf8\/104857600/ { print $2 }' <<<"$core")
examine_ms=$(awk '/^ExamineLog/ { print $2 }' <<<"$core")
row "read, examine and decode 100 MB of UTF-8 into memo text (in the load above)" "$decode_ms ms" "-" "cat: $cat_ms ms" "$(ratio "$decode_ms" "$cat_ms")"
row "examine 100 MB in memory (in the read above)" "$examine_ms ms" "-" "cat: $cat_ms ms" "$(ratio "$examine_ms" "$cat_ms")"

echo
echo "| benchmark | measured | target | floor | ratio to floor |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
