#!/usr/bin/env bash
# Copying from the memo on a real X server gives the characters shown: a no-break space stays
# U+00A0 and a paragraph separator of the log stays U+2029 on the clipboard, for Ctrl+C and
# Ctrl+X alike, and in the selection; line breaks are LF. xclip reads what another program gets.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek"
printf 'Afstand: 10\xc2\xa0km\r\nnaar\xe2\x80\xa9huis\r\n' > "$WORK/Logboek/route.log"
printf 'Afstand: 10\xc2\xa0km\nnaar\xe2\x80\xa9huis\n' > "$WORK/expected"

require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
click_at $LIST_X $LIST_Y # open the log
expected=$(cat "$WORK/expected"; printf '|')
expected=${expected%|}
check "the log opens" wait_for 20 memo_shows "$expected"
click_at $MEMO_X $MEMO_Y

xdotool key ctrl+a
check "selecting the memo's text puts it in the selection as shown" \
    wait_for 10 clipboard_is "$expected" primary
mark_clipboard
xdotool key ctrl+c
check "Ctrl+C gives the text as shown" wait_for 10 clipboard_is "$expected"
mark_clipboard
click_at $MEMO_X $MEMO_Y
xdotool key ctrl+a ctrl+x
check "Ctrl+X gives the text as shown" wait_for 10 clipboard_is "$expected"
check "and nothing on disk changed" cmp -s "$WORK/Logboek/route.log" \
    <(printf 'Afstand: 10\xc2\xa0km\r\nnaar\xe2\x80\xa9huis\r\n')
e2e_finish
