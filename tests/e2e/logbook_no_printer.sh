#!/usr/bin/env bash
# With a scheduler that has no printer, printing says so and the viewer goes on.
source "$(dirname "$0")/lib.sh"
mkdir -p "$WORK/Logboek"
printf 'iets\n' > "$WORK/Logboek/a.log"
start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
sleep 0.5
click_at $LIST_X $LIST_Y
click_at $AFDRUKKEN_X $BUTTONS_Y
check "an error report opens" wait_for 5 window_exists '^LTKW_LOG$'
xdotool key Return
check "the report closes and the viewer runs on" wait_for 5 bash -c "! xdotool search --onlyvisible --name '^LTKW_LOG$' >/dev/null"
check "the viewer still runs" kill -0 "$APP_PID"
check "no PDF was written anywhere in the working folder" test -z "$(find "$WORK" -name '*.pdf')"
e2e_finish
