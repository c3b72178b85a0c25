#!/usr/bin/env bash
# Copying from the memo on a real X server gives the characters shown: a no-break space stays
# U+00A0 and a paragraph separator of the log stays U+2029 on the clipboard, for Ctrl+C and
# Ctrl+X alike, and in the selection; line breaks are LF. xclip reads what another program gets.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek"
printf 'Afstand: 10\xc2\xa0km\r\nnaar\xe2\x80\xa9huis\r\n' > "$WORK/Logboek/route.log"
printf 'Afstand: 10\xc2\xa0km\nnaar\xe2\x80\xa9huis\n' > "$WORK/expected"

start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
sleep 0.5
click_at $LIST_X $LIST_Y # open the log
click_at $MEMO_X $MEMO_Y
# What another program pastes from the clipboard (or the selection), byte for byte.
pasted() { timeout 5 xclip -o -selection "$1" >"$WORK/pasted" 2>/dev/null && cmp -s "$WORK/pasted" "$WORK/expected"; }

xdotool key ctrl+a
sleep 0.3
check "selecting the memo's text puts it in the selection as shown" pasted primary
xdotool key ctrl+c
sleep 0.3
check "Ctrl+C gives the text as shown" pasted clipboard
: | xclip -i -selection clipboard
sleep 0.2
click_at $MEMO_X $MEMO_Y
xdotool key ctrl+a ctrl+x
sleep 0.3
check "Ctrl+X gives the text as shown" pasted clipboard
check "and nothing on disk changed" cmp -s "$WORK/Logboek/route.log" \
    <(printf 'Afstand: 10\xc2\xa0km\r\nnaar\xe2\x80\xa9huis\r\n')
e2e_finish
