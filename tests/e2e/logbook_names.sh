#!/usr/bin/env bash
# A log named in Windows-1252 bytes, as a Windows machine names it (an old stick, a zip): the list
# and the printed header show its name decoded, and its bytes stay the name for opening and
# deleting it.
source "$(dirname "$0")/lib.sh"
spool=$CUPS_DIR/spool

mkdir -p "$WORK/Logboek"
log="$WORK/Logboek/caf"$'\xe9'".log"
printf 'koffie\r\n' >"$log"

require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
click_at $LIST_X $LIST_Y
check "it opens" wait_for 20 content_view_shown
# Ctrl+C in the list copies the name it shows for its current log.
check "the list shows its name decoded" test "$(copied_by ctrl+c)" = "café.log"

jobs_before=$(jobs_in_spool "$spool")
click_at $AFDRUKKEN_X $BUTTONS_Y
require "it prints" wait_for 30 more_jobs_than "$spool" "$jobs_before"
job=$(newest_job "$spool")
wait_for 30 pdfinfo "$job" >/dev/null 2>&1 # whole: the scheduler may still be writing it
header=$(pdftotext -f 1 -l 1 -layout "$job" - | head -n 3 | tr -s ' ' | sed 's/^ //')
check "the header shows its name decoded ($header)" \
    grep -qF "Letterkwast Kiem - log: $WORK/Logboek/café.log" <<<"$header"
check "and its text" bash -c "pdftotext '$job' - | grep -qx koffie"

click_at $VERWIJDEREN_X $BUTTONS_Y
wait_for 10 window_exists '^Verwijderen van gegevens$'
focus_window '^Verwijderen van gegevens$' alt+y
check "deleting removes the file by its bytes" wait_for 20 test ! -e "$log"
e2e_finish
