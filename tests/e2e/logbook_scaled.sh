#!/usr/bin/env bash
# A school laptop's screen: 1366 x 768 scaled by 1.5, so the window is 911 x 512 logical pixels,
# shorter than the panel's bottom edge (103 + 461 = 564). The window scrolls: the print button,
# below the screen at first, is reached with the wheel and prints.
LTKW_SCREEN=1366x768x24
source "$(dirname "$0")/lib.sh"
spool=$CUPS_DIR/spool

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\nScore: 4 van 5\r\n' >"$WORK/Logboek/sanne.log"
require "the viewer starts at a scale of 1.5" \
    start_program QT_SCALE_FACTOR=1.5 "$BIN/LTKW_LOG" '^Letterkwast Kiem - Logboek$'

# Screen pixels of a point of the window's layout (the window's client starts at the screen's
# top-left corner, as no window manager moves it).
scaled() { echo $(($1 * 3 / 2)) $(($2 * 3 / 2)); }
# The print button's middle once the window is scrolled to its end: 564 - 512 = 52 up. Its face
# left of the word is yellow (blue well below the panel's 120); the memo lies there before
# scrolling, white.
read -r print_x print_y < <(scaled "$AFDRUKKEN_X" $((BUTTONS_Y - 52)))
read -r face_x face_y < <(scaled $((AFDRUKKEN_X - 65)) $((BUTTONS_Y - 52)))
print_button_there() {
    local rgb
    rgb=$(pixel "$face_x" "$face_y")
    [[ -n $rgb ]] && ((16#${rgb:0:2} > 200 && 16#${rgb:2:2} > 150 && 16#${rgb:4:2} < 100))
}

read -r x y < <(scaled "$LIST_X" "$LIST_Y")
click_at "$x" "$y" # the log
read -r x y < <(scaled "$TERUG_X" "$TERUG_Y")
back_shows() { # the back button's olive face, where the parchment is light
    local rgb
    rgb=$(pixel "$x" "$y")
    [[ -n $rgb ]] && ((16#${rgb:4:2} < 100))
}
check "the log opens" wait_for 10 back_shows
no_print_button_there() { ! print_button_there; }
check "before scrolling the print button is not where scrolling brings it" no_print_button_there

read -r x y < <(scaled 750 300) # the background, right of the panel
xdotool mousemove "$x" "$y" click --repeat 5 --delay 50 5
check "the wheel over the background scrolls the window to the print button" \
    wait_for 10 print_button_there

# Scrolled to the end, the background reaches the window's bottom: the screen's last rows, below
# the panel, are parchment (red well above blue), not the bare grey of a window without it.
parchment_at_the_bottom() {
    local rgb
    rgb=$(pixel 30 765)
    [[ -n $rgb ]] && ((16#${rgb:0:2} - 16#${rgb:4:2} > 40))
}
check "and the background reaches the bottom" parchment_at_the_bottom

jobs_before=$(jobs_in_spool "$spool")
click_at "$print_x" "$print_y"
check "the print button, reached by scrolling, prints the log" wait_for 30 more_jobs_than "$spool" "$jobs_before"
import -window root "$BUILD_DIR/screenshot-scaled-1366x768.png" 2>/dev/null
e2e_finish
