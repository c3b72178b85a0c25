#!/usr/bin/env bash
# What a teacher does while pupils play: find a word with the keys, see a log that the game
# writes appear in the list and open it, delete a log into the desktop's trash, see the lines
# the game adds to the shown log, print and save again with the keys.
source "$(dirname "$0")/lib.sh"
spool=$CUPS_DIR/spool

mkdir -p "$WORK/Logboek"
printf 'Speler: Anna\r\nwoord: appel - goed\r\nwoord: peer - fout\r\n' >"$WORK/Logboek/anna.log"
start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
sleep 0.5
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
memo_text() { # the memo's whole text, through the clipboard
    click_at $MEMO_X $MEMO_Y
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    clipboard
}

click_at $LIST_X $LIST_Y # anna.log
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 30 PEER
xdotool key Return Escape ctrl+c
sleep 0.3
check "Ctrl+F, a word, Enter and Escape leave the word selected in the memo" \
    test "$(clipboard)" = peer

# Another program writes a log while the viewer runs.
printf 'Speler: Bram\r\nwoord: kwast - goed\r\n' >"$WORK/Logboek/bram.log"
click_at $TERUG_X $TERUG_Y
listed_second() { # the second row now holds a name: opening it shows the content view
    click_at $LIST_X $((LIST_Y + LIST_ROW))
    [[ $((16#$(pixel $TERUG_X $TERUG_Y | cut -c5-6))) -lt 100 ]]
}
check "a log written by another program is in the list within a second" wait_for 2 listed_second
check "and opens" test "$(memo_text)" = $'Speler: Bram\nwoord: kwast - goed'

click_at $VERWIJDEREN_X $BUTTONS_Y
wait_for 5 window_exists '^Verwijderen van gegevens$'
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Verwijderen van gegevens$' | head -n1)" key alt+y
trash=$HOME/.local/share/Trash
check "Ja puts the log in the desktop's trash" wait_for 5 test -f "$trash/files/bram.log"
check "with its bytes" cmp "$trash/files/bram.log" <(printf 'Speler: Bram\r\nwoord: kwast - goed\r\n')
check "and where it came from" grep -qx "Path=$WORK/Logboek/bram.log" "$trash/info/bram.log.trashinfo"
check "it has left the log folder" test ! -e "$WORK/Logboek/bram.log"

click_at $TERUG_X $TERUG_Y
click_at $LIST_X $LIST_Y # anna.log
printf 'woord: kers - goed\r\n' >>"$WORK/Logboek/anna.log" # the game goes on
sleep 0.5
check "a line the game adds to the shown log appears" test "$(memo_text)" = \
    $'Speler: Anna\nwoord: appel - goed\nwoord: peer - fout\nwoord: kers - goed'
check "and the log's bytes are as the game wrote them" cmp "$WORK/Logboek/anna.log" \
    <(printf 'Speler: Anna\r\nwoord: appel - goed\r\nwoord: peer - fout\r\nwoord: kers - goed\r\n')
jobs_before=$(ls "$spool"/d*-001 2>/dev/null | wc -l)
xdotool key ctrl+p
check "Ctrl+P prints one job" wait_for 15 bash -c \
    "[[ \$(ls '$spool'/d*-001 2>/dev/null | wc -l) == $((jobs_before + 1)) ]]"
sleep 1
check "and only one" test "$(ls "$spool"/d*-001 | wc -l)" = $((jobs_before + 1))
xdotool key ctrl+s
check "Ctrl+S opens Opnieuw opslaan" wait_for 5 window_exists '^Opnieuw opslaan$'
xdotool key Escape
e2e_finish
