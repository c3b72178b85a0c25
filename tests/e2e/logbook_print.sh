#!/usr/bin/env bash
# Print two logs into the private CUPS queue and read back the PDFs it received.
source "$(dirname "$0")/lib.sh"
spool=$CUPS_DIR/spool

mkdir -p "$WORK/Logboek"
for i in $(seq 0 46); do printf 'regel %d van het logboek\r\n' "$i"; done > "$WORK/Logboek/a-lang.log"
{
    printf 'kort\n'
    for i in $(seq 1 60); do printf 'woord%d ' "$i"; done
    printf '\nslot\n'
} > "$WORK/Logboek/b-breed.log"

require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
# libcups and what it pulls in are loaded at the first print, not at every start.
cups_mapped() { grep -q '/libcups\.so' "/proc/$APP_PID/maps"; }
check "the viewer starts without libcups" bash -c "! grep -q '/libcups\.so' /proc/$APP_PID/maps"

# Prints the log in list row $1 and leaves the path of the job's document in $job.
print_row() {
    local before
    before=$(jobs_in_spool "$spool")
    click_at 20 20 # the background, to start from the list view
    click_at $LIST_X $((LIST_Y + LIST_ROW * $1))
    click_at $AFDRUKKEN_X $BUTTONS_Y # afdrukken
    wait_for 30 more_jobs_than "$spool" "$before"
    job=$(newest_job "$spool")
    wait_for 30 pdfinfo "$job" >/dev/null 2>&1 # whole: the scheduler may still be writing it
    click_at $TERUG_X $TERUG_Y # terug
}

# Word boxes of one page: "xMin yMin word" lines.
words() { # words PDF PAGE
    pdftotext -bbox -f "$2" -l "$2" "$1" - |
        sed -n 's/.*<word xMin="\([0-9.]*\)" yMin="\([0-9.]*\)"[^>]*>\([^<]*\)<.*/\1 \2 \3/p'
}
first_word_y() { words "$1" "$2" | awk -v w="$3" '$3 == w { print $2; exit }'; }
near() { awk -v a="$1" -v b="$2" -v t="${3:-0.6}" 'BEGIN { d = a - b; exit !(d < t && d > -t) }'; }

print_row 0
check "libcups is loaded once the viewer prints" cups_mapped
check "the 47-line log is a PDF" bash -c "head -c 5 '$job' | grep -q '%PDF-'"
check "46 + 1 lines: two pages, none empty" test "$(pdfinfo "$job" | awk '/^Pages:/ {print $2}')" = 2
header=$(pdftotext -f 1 -l 1 -layout "$job" - | head -n 3 | tr -s ' ' | sed 's/^ //')
check "the header names the log's path" grep -qF "Letterkwast Kiem - log: $WORK/Logboek/a-lang.log" <<<"$header"
hy=$(first_word_y "$job" 1 Letterkwast)
y0=$(words "$job" 1 | awk '$3 == "regel" { print $2; exit }')
y45=$(words "$job" 1 | awk '$3 == "45" { print $2; exit }')
x0=$(words "$job" 1 | awk '$3 == "regel" { print $1; exit }')
hx=$(words "$job" 1 | awk '$3 == "Letterkwast" { print $1; exit }')
# 600 dpi device pixels: 100 pixels = 12 pt, 90 pixels = 10.8 pt.
check "first line 100 device pixels below the header" near "$(awk -v a="$y0" -v b="$hy" 'BEGIN{print a-b}')" 12
check "line 45 is the last of page 1, 45 x 90 pixels down" near "$(awk -v a="$y45" -v b="$y0" 'BEGIN{print a-b}')" 486 1
check "header and lines share x" near "$x0" "$hx"
check "page 2 holds line 46 only, at the first line's height" \
    near "$(words "$job" 2 | awk '$3 == "regel" { print $2; exit }')" "$y0"
check "page 2 has no header" bash -c "! pdftotext -f 2 -l 2 '$job' - | grep -q Letterkwast"
check "page 2 carries line 46" bash -c "pdftotext -f 2 -l 2 '$job' - | grep -q 'regel 46 van'"

print_row 1
check "the second log prints on one page" test "$(pdfinfo "$job" | awk '/^Pages:/ {print $2}')" = 1
lines=$(words "$job" 1 | awk '{print $2}' | sort -un | wc -l)
check "the wrapped line prints as several lines (header + kort + >=2 + slot)" test "$lines" -ge 5
check "the last line is slot" bash -c "pdftotext -layout '$job' - | grep -v '^\s*$' | tail -n1 | grep -q slot"
e2e_finish
