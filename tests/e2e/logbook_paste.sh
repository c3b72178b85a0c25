#!/usr/bin/env bash
# Pasting into the memo on a fresh X server: with nothing to paste (no program owns the
# clipboard or the selection) every way of pasting does nothing; with text to paste, each one
# pastes it.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\n' > "$WORK/Logboek/sanne.log"
cp "$WORK/Logboek/sanne.log" "$WORK/original"

require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
click_at $LIST_X $LIST_Y # open the log
check "the log opens" wait_for 20 content_view_shown
click_at $MEMO_X $MEMO_Y
viewer_windows() { # viewer_windows COUNT: the viewer shows that many windows
    [[ $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l) == "$1" ]]
}

# Nothing owns the clipboard or the selection yet, and nothing may copy before these: each way
# of pasting is followed by a typed mark, so that the text shows in the end that each was
# handled in turn.
xdotool key ctrl+End ctrl+v
xdotool type 1
check "Ctrl+V with nothing to paste" viewer_alive
xdotool key shift+Insert
xdotool type 2
check "Shift+Insert with nothing to paste" viewer_alive
click_at $MEMO_X $MEMO_Y 2
xdotool key ctrl+End
xdotool type 3
check "a middle click with nothing selected anywhere" viewer_alive
click_at $MEMO_X $MEMO_Y 3
check "the context menu opens" wait_for 20 viewer_windows 2
xdotool key Escape
check "and closes with nothing to paste" wait_for 20 viewer_windows 1
check "the viewer runs on" viewer_alive
check "and the text is as it was, with the marks" wait_for 20 memo_shows 'Speler: Sanne'$'\n''123'

# Text to paste: each way pastes it once, after what is there.
expected='Speler: Sanne'$'\n''123'
for way in "ctrl+v plak" "shift+Insert X"; do
    read -r keys text <<<"$way"
    printf '%s' "$text" | xclip -i -selection clipboard
    wait_for 10 clipboard_is "$text"
    click_at $MEMO_X $MEMO_Y
    xdotool key ctrl+End "$keys"
    expected+=$text
    check "$keys pastes the clipboard" wait_for 20 memo_shows "$expected"
done

check "nothing on disk changed" cmp -s "$WORK/Logboek/sanne.log" "$WORK/original"
e2e_finish
