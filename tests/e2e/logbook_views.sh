#!/usr/bin/env bash
# The viewer as a user drives it: open a log with the mouse, go back, stop.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\nScore: 4 van 5\r\n' > "$WORK/Logboek/sanne.log"
printf 'Speler: Sanne\nScore: 4 van 5\n' > "$WORK/Logboek/sanne-lf.log"
printf 'Speler: Zeker\r\n' > "$WORK/Logboek/zeker.log"
cp "$WORK/Logboek/sanne.log" "$WORK/original"

require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
# Without a window manager the window covers the screen from its top-left corner.
blue_of() { echo $((16#${1:4:2})); }
list_view_shown() { test "$(blue_of "$(pixel "$TERUG_X" "$TERUG_Y")")" -gt 110; }
check "list view: no back button" wait_for 20 list_view_shown

click_at $LIST_X $LIST_Y # the first name in the list
check "content view: the back button shows" wait_for 20 content_view_shown

click_at $TERUG_X $TERUG_Y
check "back in the list view" wait_for 20 list_view_shown

check "nothing on disk changed" cmp -s "$WORK/Logboek/sanne.log" "$WORK/original"

# The same text in another file, with LF line breaks, keeps the caret where it was: at the end.
click_at $LIST_X $LIST_Y
click_at $MEMO_X $MEMO_Y # the memo
xdotool key ctrl+End
click_at $TERUG_X $TERUG_Y
click_at $LIST_X $((LIST_Y + LIST_ROW)) # the second name: the LF copy
xdotool key Tab Z ctrl+a ctrl+c # Tab: into the memo without moving its caret
check "the same text from another file keeps the caret" \
    wait_for 20 clipboard_is $'Speler: Sanne\nScore: 4 van 5\nZ'

click_at $STOP_X $STOP_Y # stop
check "stop ends the program" wait_for 20 program_ended
check "and it ended cleanly" bash -c "wait $APP_PID; true"
APP_PID=

# A right press on the background, in the memo or on its scroll bar, or a middle press in the
# memo, released over Stop, ends the program just as well: the memo's context menu waits for a
# release over the memo.
scroll_bar_x=569
for press in "3 900 700" "2 $MEMO_X $MEMO_Y" "3 $MEMO_X $MEMO_Y" "3 $scroll_bar_x $MEMO_Y"; do
    read -r button x y <<<"$press"
    require "the viewer starts again" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
    click_at $LIST_X $LIST_Y
    wait_for 20 content_view_shown
    xdotool mousemove "$x" "$y" mousedown "$button"
    sleep 0.3 # as a hand moves: a menu opened on the press would show by then
    xdotool mousemove $STOP_X $STOP_Y mouseup "$button"
    check "button $button pressed at $x,$y and released over stop ends the program" \
        wait_for 20 program_ended
    end_program # waits for it; ends it where it still runs
done

# The keyboard, as in a native list box: End opens the last log; closing the find bar gives the
# keyboard back to the list, whose arrow keys go on loading logs; Enter opens the current log.
# Ctrl+C in the list copies the current log's name.
require "the viewer starts for the keyboard" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
focus_window 'Letterkwast Kiem - Logboek' End
check "End opens the last log" wait_for 20 content_view_shown
check "the last log is current" test "$(copied_by ctrl+c)" = zeker.log
xdotool key ctrl+f
xdotool type --delay 20 Zeker
xdotool key Escape Up
check "after the find bar the list has the keyboard: Up goes to the log before" \
    test "$(copied_by ctrl+c)" = sanne.log
xdotool key Escape ctrl+Down Return # back to the list view; the current row moves on; Enter
check "Enter opens the current log" wait_for 20 content_view_shown
check "and it is the current row's" wait_for 20 memo_shows $'Speler: Zeker\n'
e2e_finish
