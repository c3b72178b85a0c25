#!/usr/bin/env bash
# A printer that cannot be opened says so: a queue that refuses jobs, and a scheduler stopped
# after a first print of the run. On a private CUPS of this test's own, so that stopping it
# touches no other test's printer.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
own=$BUILD_DIR/cups-printer-refuses
spool=$own/spool
socket=$("$SOURCE_DIR/scripts/private-cups.sh" start "$own") || {
    echo "the test's own private CUPS did not start" >&2
    exit 1
}
on_exit "'$SOURCE_DIR/scripts/private-cups.sh' stop '$own'; rm -rf '$own'"
export CUPS_SERVER=$socket


mkdir -p "$WORK/Logboek"
printf 'regel een\r\nregel twee\r\n' > "$WORK/Logboek/a.log"
cupsreject ltkw
require "the viewer starts" start_program LPDEST=ltkw "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
click_at "$LIST_X" "$LIST_Y"
wait_for 20 content_view_shown
click_at "$MEMO_X" "$MEMO_Y"
xdotool key ctrl+p
check "a queue that refuses jobs: the report says so" \
    test "$(error_text)" == "Printer selected is not valid."
check "and nothing was sent" test "$(jobs_in_spool "$spool")" -eq 0

cupsaccept ltkw
click_at "$MEMO_X" "$MEMO_Y"
xdotool key ctrl+p
check "the queue accepting again, Ctrl+P prints" wait_for 30 more_jobs_than "$spool" 0
check "with no report" window_gone '^LTKW_LOG$'

"$SOURCE_DIR/scripts/private-cups.sh" stop "$own"
click_at "$MEMO_X" "$MEMO_Y"
xdotool key ctrl+p
check "the scheduler stopped after the first print: the report says so" \
    test "$(error_text)" == "Printer selected is not valid."
check "the viewer runs on" viewer_alive
e2e_finish
