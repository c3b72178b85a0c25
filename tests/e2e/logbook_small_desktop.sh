#!/usr/bin/env bash
# An 800 x 600 screen under a window manager with a task bar: the maximised viewer is shorter
# than the panel's bottom edge (564), so the wheel scrolls the window and the save, delete and
# print buttons are reached and do what they do. Restored from maximised, the window's frame,
# title bar included, lies within the work area.
LTKW_SCREEN=800x600x24
source "$(dirname "$0")/lib.sh"
spool=$CUPS_DIR/spool

require "the desktop session starts" start_desktop
mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\nScore: 4 van 5\r\n' >"$WORK/Logboek/sanne.log"
require "the viewer starts" start_program "$BIN/LTKW_LOG" '^Letterkwast Kiem - Logboek$'
id=$(window_id '^Letterkwast Kiem - Logboek$')
maximised() { xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED_VERT; }
check "the viewer opens maximised" wait_for 10 maximised

# The client's place and size on the screen: X Y WIDTH HEIGHT.
client() {
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
# The maximised window takes the work area less the title bar.
fills_work_area() {
    local area
    read -r _ _ _ area < <(xprop -root _NET_WORKAREA | tr -d , | awk '{print $3, $4, $5, $6}')
    read -r _ _ _ h < <(client)
    ((h > area - 40))
}
check "the maximised window takes the height the task bar leaves" wait_for 10 fills_work_area
read -r cx cy _ ch < <(client)
check "it is shorter than the panel's bottom edge ($ch < 564)" test "$ch" -lt 564

click_at $((cx + LIST_X)) $((cy + LIST_Y)) # the log
back_shows() { # the back button's olive face, where the parchment is light
    local rgb
    rgb=$(pixel $((cx + TERUG_X)) $((cy + TERUG_Y)))
    [[ -n $rgb ]] && ((16#${rgb:4:2} < 100))
}
check "the log opens" wait_for 10 back_shows

header() { import -window root -crop 500x60+$((cx + 50))+$((cy + 60)) +repage "$WORK/$1.png"; }
same_header() { [[ $(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1) == 0 ]]; }
header before
xdotool mousemove $((cx + 700)) $((cy + 300)) click --repeat 5 --delay 50 5 # the background
scrolled() { header after && ! same_header before after; }
check "the wheel over the background scrolls the window" wait_for 10 scrolled

# Scrolled to its end, the client shows the background's bottom: the screen's height, 600.
buttons_y=$((cy + BUTTONS_Y - (600 - ch)))
gone() { ! window_exists "$1"; }
click_at $((cx + OPSLAAN_X)) "$buttons_y"
check "the save button is reached: its dialog shows" wait_for 10 window_exists '^Opnieuw opslaan$'
xdotool key Escape
check "and closes" wait_for 10 gone '^Opnieuw opslaan$'

click_at $((cx + VERWIJDEREN_X)) "$buttons_y"
check "the delete button is reached: its question shows" \
    wait_for 10 window_exists '^Verwijderen van gegevens$'
xdotool key Escape # No
check "and closes" wait_for 10 gone '^Verwijderen van gegevens$'
check "leaving the log" test -f "$WORK/Logboek/sanne.log"

jobs_before=$(jobs_in_spool "$spool")
click_at $((cx + AFDRUKKEN_X)) "$buttons_y"
if ! wait_for 30 more_jobs_than "$spool" "$jobs_before"; then
    echo "no job; the windows shown: $(xdotool search --onlyvisible --name . getwindowname %@ |
        tr '\n' ';')"
fi
check "the print button is reached: it prints the log" more_jobs_than "$spool" "$jobs_before"

# Restored, the frame (the client and the frame's extents) lies within the work area.
wmctrl -i -r "$id" -b remove,maximized_vert,maximized_horz
frame_in_work_area() {
    local left right top bottom ax ay aw ah x y w h
    maximised && return 1
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | tr -d , |
        awk '{print $3, $4, $5, $6}')
    read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | tr -d , | awk '{print $3, $4, $5, $6}')
    read -r x y w h < <(client)
    ((x - left >= ax && y - top >= ay && x + w + right <= ax + aw && y + h + bottom <= ay + ah))
}
check "restored, the window's frame lies within the work area" wait_for 10 frame_in_work_area
read -r x y w h < <(client)
echo "restored: client ${w}x$h at $x,$y; frame $(xprop -id "$id" _NET_FRAME_EXTENTS);" \
    "work area $(xprop -root _NET_WORKAREA | cut -d' ' -f3-6)"
import -window root "$BUILD_DIR/screenshot-small-desktop-800x600.png" 2>/dev/null
e2e_finish
