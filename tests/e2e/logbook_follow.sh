#!/usr/bin/env bash
# The viewer on a desktop session while pupils play, driven from the keyboard where it has keys:
# finding a word in the shown log, a log the game writes showing in the list and opening,
# "verwijderen" putting a log in the desktop's trash, the lines the game adds to the shown log
# appearing, Ctrl+P printing one job into the private CUPS and Ctrl+S opening the save dialog. What the memo shows is read back through the clipboard.
source "$(dirname "$0")/lib.sh"
spool=$CUPS_DIR/spool
trash=$HOME/.local/share/Trash

require "the desktop session starts" start_desktop

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\nWoord: Letterkwast, goed\r\nScore: 4 van 5\r\n' >"$WORK/Logboek/a-sanne.log"
printf 'Speler: Daan\r\nScore: 2 van 5\r\n' >"$WORK/Logboek/b-daan.log"
require "the viewer starts" start_program "$BIN/LTKW_LOG" '^Letterkwast Kiem - Logboek$'
id=$(window_id '^Letterkwast Kiem - Logboek$')
xdotool windowactivate --sync "$id"
WINDOW=$id

# The list has the focus at the start: Down opens the first log.
xdotool key Down
wait_for 20 content_view_shown
# One watch follows the log folder and the shown log: by inotify, or, with LTKW_POLL_LOGS=1 as for
# a folder whose every change is made elsewhere, by polling alone, with no inotify watch at all.
inotify_watches() { cat /proc/"$APP_PID"/fdinfo/* 2>/dev/null | grep -c '^inotify wd:' || true; }
# What the count reads: the viewer's open files (none readable would count no watch).
require "the viewer's open files can be read" test -r "/proc/$APP_PID/fdinfo/0"
if [[ ${LTKW_POLL_LOGS:-} == 1 ]]; then
    check "the log folder is polled: no inotify watch" test "$(inotify_watches)" -eq 0
else
    check "the log folder and the shown log are watched by inotify" test "$(inotify_watches)" -eq 2
fi
# The bar finds without regard to case; Enter goes to the next match, round the end to the only
# one; Escape closes the bar and gives the keyboard back to where it was, here the memo (Tab
# from the list), with the match selected, so that Ctrl+C copies the memo's word as the log
# writes it.
xdotool key Tab
xdotool key ctrl+f
xdotool type --delay 30 letterkwast
xdotool key Return Escape
check "Ctrl+F, a word, Enter, Escape: the word is selected in the memo" \
    test "$(copied_by ctrl+c)" == "Letterkwast"

# A log that the game writes while the list is in front: listed (it sorts last, in the third
# row; the benchmark says how soon), and it opens with a click.
xdotool key Escape # terug
wait_for 20 bash -c '! content_view_shown'
printf 'Speler: Noor\r\nScore: 5 van 5\r\n' >"$WORK/Logboek/c-noor.log"
noor_listed() { # the third row shows a name: its pixels differ from the empty row's
    [[ $(import -window "$id" -crop "180x12+$((LIST_X - 30))+$((LIST_Y + 2 * LIST_ROW - 6))" \
        -format '%k' info: 2>/dev/null) -gt 2 ]]
}
wait_for 20 noor_listed
click_at "$LIST_X" $((LIST_Y + 2 * LIST_ROW))
check "a log written by another process is listed and opens" \
    wait_for 20 memo_shows $'Speler: Noor\nScore: 5 van 5\n'

# Verwijderen, answered Ja: the log lands in the desktop's trash, with its text.
click_at "$VERWIJDEREN_X" "$BUTTONS_Y"
wait_for 10 window_exists '^Verwijderen van gegevens$'
focus_window '^Verwijderen van gegevens$' alt+y
check "verwijderen + Ja: the log is gone from Logboek" wait_for 10 test ! -e "$WORK/Logboek/c-noor.log"
check "and in the trash, whole, with its trash info" bash -c \
    "printf 'Speler: Noor\r\nScore: 5 van 5\r\n' | cmp -s - '$trash/files/c-noor.log' &&
     grep -qx 'Path=$WORK/Logboek/c-noor.log' '$trash/info/c-noor.log.trashinfo'"

# Ctrl+P and Ctrl+S on the first log, opened from the list view (a delete leaves the content
# view in front, with an empty memo).
xdotool windowactivate --sync "$id" key Escape
wait_for 20 bash -c '! content_view_shown'
click_at "$LIST_X" "$LIST_Y"
wait_for 20 content_view_shown
# The game goes on writing the shown log: the line appears, and the log keeps the game's bytes.
printf 'Woord: kwast, goed\r\n' >>"$WORK/Logboek/a-sanne.log"
check "a line the game adds to the shown log appears" wait_for 20 memo_shows \
    $'Speler: Sanne\nWoord: Letterkwast, goed\nScore: 4 van 5\nWoord: kwast, goed\n'
check "and the log keeps the game's bytes" cmp "$WORK/Logboek/a-sanne.log" \
    <(printf 'Speler: Sanne\r\nWoord: Letterkwast, goed\r\nScore: 4 van 5\r\nWoord: kwast, goed\r\n')
before=$(jobs_in_spool "$spool")
xdotool key ctrl+p
check "Ctrl+P makes a job in the private CUPS" wait_for 30 more_jobs_than "$spool" "$before"
check "of the shown log" bash -c \
    "pdftotext \"$(newest_job "$spool")\" - | grep -q 'Woord: Letterkwast, goed'"
xdotool key ctrl+s
check "Ctrl+S opens Opnieuw opslaan" wait_for 10 window_exists '^Opnieuw opslaan'
# The print ran to its end before Ctrl+S was taken: no second job can come any more.
check "Ctrl+P made exactly one job" test "$(jobs_in_spool "$spool")" -eq $((before + 1))
xdotool key Escape
check "the viewer runs on" kill -0 "$APP_PID"
check "and has warned of nothing on the way (Qt names the class it warns from)" \
    bash -c "! grep -E '^Q[A-Za-z]+::' '$OUT'"
e2e_finish
