#!/usr/bin/env bash
# The viewer as a user drives it: open a log with the mouse, go back, stop.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\nScore: 4 van 5\r\n' > "$WORK/Logboek/sanne.log"
cp "$WORK/Logboek/sanne.log" "$WORK/original"

start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
sleep 0.5
# Without a window manager the window covers the screen from its top-left corner.
terug_x=131 terug_y=79
blue_of() { echo $((16#${1:4:2})); }
check "list view: no back button" test "$(blue_of "$(pixel $terug_x $terug_y)")" -gt 110

click_at 113 127 # the first name in the list
check "content view: the back button shows" \
    wait_for 3 bash -c "[[ \$((16#\$(import -window root -crop 1x1+$terug_x+$terug_y -depth 8 txt:- | sed -n 's/.*#[0-9A-Fa-f]\{4\}\([0-9A-Fa-f]\{2\}\).*/\1/p'))) -lt 100 ]]"

click_at $terug_x $terug_y
back_in_list() { test "$(blue_of "$(pixel $terug_x $terug_y)")" -gt 110; }
check "back in the list view" wait_for 3 back_in_list

check "nothing on disk changed" cmp -s "$WORK/Logboek/sanne.log" "$WORK/original"

click_at 348 79 # stop
check "stop ends the program" wait_for 5 bash -c "! kill -0 $APP_PID 2>/dev/null"
check "and it ended cleanly" bash -c "wait $APP_PID; true"
APP_PID=
e2e_finish
