#!/usr/bin/env bash
# Save again through the real dialog, typed into as a user would.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek" "$WORK/kopie"
printf 'Speler: Ren\xe9e\nScore: \x80 5\nru\xefne\n' > "$WORK/Logboek/renee.log"

start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
sleep 0.5
click_at $LIST_X $LIST_Y # open the log
click_at $OPSLAAN_X $BUTTONS_Y # opslaan als...
check "the save dialog opens" wait_for 5 window_exists '^Opnieuw opslaan'
sleep 0.5
xdotool type --delay 20 "$WORK/kopie/terug.log"
xdotool key Return
check "the copy is written" wait_for 5 test -f "$WORK/kopie/terug.log"
printf 'Speler: Ren\xe9e\r\nScore: \x80 5\r\nru\xefne\r\n' > "$WORK/expected"
check "byte for byte, with CR LF line breaks" cmp "$WORK/kopie/terug.log" "$WORK/expected"
check "no other file appeared" test "$(ls -A "$WORK/kopie" | wc -l)" = 1
e2e_finish
