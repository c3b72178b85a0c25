#!/usr/bin/env bash
# Pasting into the memo on a fresh X server: with nothing to paste (no program owns the
# clipboard or the selection) every way of pasting does nothing; with text to paste, each one
# pastes it.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\n' > "$WORK/Logboek/sanne.log"
cp "$WORK/Logboek/sanne.log" "$WORK/original"

start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
sleep 0.5
click_at $LIST_X $LIST_Y # open the log
click_at $MEMO_X $MEMO_Y
viewer_alive() { kill -0 "$APP_PID" 2>/dev/null; }
memo_text() {
    click_at $MEMO_X $MEMO_Y
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    timeout 5 xclip -o -selection clipboard 2>/dev/null
}

xdotool key ctrl+End ctrl+v
sleep 0.3
check "Ctrl+V with nothing to paste" viewer_alive
xdotool key shift+Insert
sleep 0.3
check "Shift+Insert with nothing to paste" viewer_alive
click_at $MEMO_X $MEMO_Y 2
check "a middle click with nothing selected anywhere" viewer_alive
click_at $MEMO_X $MEMO_Y 3
xdotool key Escape
sleep 0.3
check "the context menu with nothing to paste" viewer_alive
check "and the text is as it was" test "$(memo_text)" == 'Speler: Sanne'

# Text to paste: each way pastes it once, after what is there.
expected='Speler: Sanne'$'\n'
for way in "ctrl+v plak" "shift+Insert X"; do
    read -r keys text <<<"$way"
    printf '%s' "$text" | xclip -i -selection clipboard
    sleep 0.2
    click_at $MEMO_X $MEMO_Y
    xdotool key ctrl+End "$keys"
    sleep 0.3
    expected+=$text
    check "$keys pastes the clipboard" test "$(memo_text)" == "$expected"
done

check "nothing on disk changed" cmp -s "$WORK/Logboek/sanne.log" "$WORK/original"
e2e_finish
