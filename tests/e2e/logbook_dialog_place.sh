#!/usr/bin/env bash
# Under a window manager the save dialog's frame stands centred across the screen, its top at a
# third of the height its frame leaves free: the first dialog of a run, whose frame does not
# exist before it shows, as every later one.
source "$(dirname "$0")/lib.sh"

require "the desktop session starts" start_desktop
mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\n' >"$WORK/Logboek/sanne.log"
require "the viewer starts" start_program "$BIN/LTKW_LOG" '^Letterkwast Kiem - Logboek$'
id=$(window_id '^Letterkwast Kiem - Logboek$')

# A window's client on the screen: X Y WIDTH HEIGHT.
client() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
# Its frame, the client grown by the extents the window manager gives: X Y WIDTH HEIGHT.
frame() {
    local left right top bottom x y w h
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | tr -d , |
        awk '/=/ {print $3, $4, $5, $6}')
    [[ -n $bottom ]] || return 1
    read -r x y w h < <(client "$1")
    echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {sub("x", " ", $2); print $2}')
# Whether the frame stands where it should, within a pixel.
placed() {
    local x y w h
    read -r x y w h < <(frame "$1") || return 1
    local want_x=$(((screen_w - w) / 2)) want_y=$(((screen_h - h) / 3))
    ((x - want_x <= 1 && want_x - x <= 1 && y - want_y <= 1 && want_y - y <= 1))
}
maximised() { xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED_VERT; }
wait_for 10 maximised
read -r cx cy _ _ < <(client "$id")
click_at $((cx + LIST_X)) $((cy + LIST_Y))
back_shows() { # the back button's olive face, where the parchment is light
    local rgb
    rgb=$(pixel $((cx + TERUG_X)) $((cy + TERUG_Y)))
    [[ -n $rgb ]] && ((16#${rgb:4:2} < 100))
}
require "the log opens" wait_for 10 back_shows

gone() { ! window_exists "$1"; }
for which in first second; do
    click_at $((cx + OPSLAAN_X)) $((cy + BUTTONS_Y))
    require "the $which save dialog opens" wait_for 20 window_exists '^Opnieuw opslaan$'
    dialog=$(window_id '^Opnieuw opslaan$')
    check "the $which dialog's frame stands centred, its top at a third of the free height" \
        wait_for 10 placed "$dialog"
    echo "$which dialog: frame (x y width height) $(frame "$dialog"); screen ${screen_w}x$screen_h"
    focus_window '^Opnieuw opslaan$' Escape
    require "and closes" wait_for 10 gone '^Opnieuw opslaan$'
done
e2e_finish
