#!/usr/bin/env bash
# With a scheduler that has no printer, printing says so and the viewer goes on.
source "$(dirname "$0")/lib.sh"
mkdir -p "$WORK/Logboek"
printf 'iets\n' > "$WORK/Logboek/a.log"
require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
click_at $LIST_X $LIST_Y
wait_for 20 content_view_shown
click_at $AFDRUKKEN_X $BUTTONS_Y
check "an error report says so" \
    test "$(error_text)" == "There is no default printer currently selected."
check "the viewer still runs" kill -0 "$APP_PID"
check "no PDF was written anywhere in the working folder" test -z "$(find "$WORK" -name '*.pdf')"
e2e_finish
