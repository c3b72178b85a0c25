#!/usr/bin/env bash
# Save again through the real dialog, typed into as a user would: whatever another Qt program's
# dialog remembered, the first one opens in the log folder; replacing a file asks first.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek" "$WORK/kopie" "$HOME/.config"
printf 'Speler: Ren\xe9e\nScore: \x80 5\nru\xefne\n' > "$WORK/Logboek/renee.log"
printf 'Speler: Daan\r\n' > "$WORK/Logboek/daan.log"
cp "$WORK/Logboek/daan.log" "$WORK/daan-before"
printf '[FileDialog]\nlastVisited=file:///proc\nhistory=file:///proc\n' > "$HOME/.config/QtProject.conf"

require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
click_at $LIST_X $((LIST_Y + LIST_ROW)) # open renee.log, the second name
wait_for 20 content_view_shown
click_at $OPSLAAN_X $BUTTONS_Y # opslaan als...
check "the save dialog opens" wait_for 20 window_focused '^Opnieuw opslaan'
dialogs() { # dialogs COUNT: that many windows named as the dialog show
    [[ $(xdotool search --onlyvisible --name '^Opnieuw opslaan$' 2>/dev/null | wc -l) == "$1" ]]
}
dialog=$(xdotool getwindowfocus)
# The question whether to replace a file bears the dialog's title: it is the other window.
question_focused() {
    local focused
    focused=$(xdotool getwindowfocus 2>/dev/null)
    [[ $focused != "$dialog" ]] && window_focused '^Opnieuw opslaan$'
}
# A name alone lands in the folder the dialog opened in.
xdotool type --delay 20 "daan.log"
xdotool key Return
check "replacing a log asks first" wait_for 20 dialogs 2
wait_for 20 question_focused
xdotool key n # No: back to the dialog
check "and No returns to the dialog" wait_for 20 dialogs 1
check "No keeps the log's bytes" cmp "$WORK/Logboek/daan.log" "$WORK/daan-before"
# With no window manager to hand the keyboard back to the dialog, the test does.
focus_window '^Opnieuw opslaan$'
xdotool key alt+n ctrl+a # the file name box
xdotool type --delay 20 "kopie-hier.log"
xdotool key Return
check "the first dialog opened in the log folder" wait_for 20 test -f "$WORK/Logboek/kopie-hier.log"
check "the shared settings of Qt programs are left as they were" \
    grep -qx 'lastVisited=file:///proc' "$HOME/.config/QtProject.conf"
click_at $OPSLAAN_X $BUTTONS_Y
check "the dialog opens again" wait_for 20 window_focused '^Opnieuw opslaan'
xdotool key ctrl+a
xdotool type --delay 20 "$WORK/kopie/terug.log"
xdotool key Return
check "the copy is written" wait_for 20 test -f "$WORK/kopie/terug.log"
printf 'Speler: Ren\xe9e\r\nScore: \x80 5\r\nru\xefne\r\n' > "$WORK/expected"
check "byte for byte, with CR LF line breaks" cmp "$WORK/kopie/terug.log" "$WORK/expected"
check "no other file appeared" test "$(find "$WORK/kopie" -mindepth 1 -maxdepth 1 | wc -l)" = 1
# The next dialog opens on the path chosen last, selected: a name typed at once replaces it.
click_at $OPSLAAN_X $BUTTONS_Y
check "the dialog opens a third time" wait_for 20 window_focused '^Opnieuw opslaan'
xdotool type --delay 20 "nog-een.log"
xdotool key Return
check "it opened in the folder chosen last, the name typed replacing the last path" \
    wait_for 20 test -f "$WORK/kopie/nog-een.log"
e2e_finish
