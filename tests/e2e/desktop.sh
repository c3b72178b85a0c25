#!/usr/bin/env bash
# Both programs on a desktop with a window manager and a task bar: the maximised viewer is
# shorter than the screen and the wheel moves nothing but the list or the memo; task bars name
# the splash "Letterkwast"; the splash moves with a left drag and stays put after a quick
# click; each window carries its menu entry's class; closing from the task bar ends each program.
source "$(dirname "$0")/lib.sh"

require "the desktop session starts" start_desktop

mkdir -p "$WORK/Logboek"
for i in $(seq 1 300); do printf 'Oefening %d: letterkwast - goed\r\n' "$i"; done >"$WORK/Logboek/lang.log"
require "the viewer starts" start_program "$BIN/LTKW_LOG" '^Letterkwast Kiem - Logboek$'
id=$(window_id '^Letterkwast Kiem - Logboek$')
maximised() { xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED_VERT; }
check "the viewer opens maximised" wait_for 20 maximised
sleep 0.5
height=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^HEIGHT=//p')
check "beside the task bar it is shorter than the screen ($height < 1024)" test "$height" -lt 1024

# The header: the title picture, "Logboek", the stop button and the studio's badge.
header() { import -window "$id" -crop 620x100+0+0 +repage "$WORK/$1.png"; }
same_header() { [[ $(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1) == 0 ]]; }
wheel_at() { # wheel_at X Y: five notches down, in the window's own coordinates
    xdotool mousemove --window "$id" "$1" "$2" click --repeat 5 --delay 50 5
    sleep 0.3
}
header before
wheel_at 900 700 # the background
header background
check "the wheel over the background leaves the header in place" same_header before background
wheel_at 120 400 # the list, too short to scroll
header list
check "the wheel over a short list leaves the header in place" same_header before list
xdotool mousemove --window "$id" $((LIST_X - 57)) $((LIST_Y - 103)) click 1 # open the log
WINDOW=$id
wait_for 20 content_view_shown
WINDOW=
xdotool mousemove --window "$id" 300 300 click 1 key ctrl+End
sleep 0.3
header content # with the back button
wheel_at 300 300 # the memo, at its end
header memo
check "the wheel over a memo at its end leaves the header in place" same_header content memo

check "the viewer's class is its menu entry's StartupWMClass" bash -c \
    "xprop -id $id WM_CLASS | grep -q '\"LTKW_LOG\", \"LTKW_LOG\"' &&
     grep -qx 'StartupWMClass=LTKW_LOG' '$BUILD_DIR/dist/nl.letterkwast.Logboek.desktop'"
wmctrl -i -c "$id" # the task bar's close
check "closed from the task bar, the viewer ends" wait_for 20 program_ended
end_program

require "the launcher starts" start_program "$BIN/Letterkwast" '^Letterkwast$'
splash=$(window_id '^Letterkwast$')
check "task bars name the splash Letterkwast" bash -c \
    "xprop -id $splash _NET_WM_NAME | grep -qx '_NET_WM_NAME(UTF8_STRING) = \"Letterkwast\"'"
check "and so does the window list" bash -c "wmctrl -l | grep -q ' Letterkwast\$'"
check "the splash's class is its menu entry's StartupWMClass" bash -c \
    "xprop -id $splash WM_CLASS | grep -q '\"Letterkwast\", \"Letterkwast\"' &&
     grep -qx 'StartupWMClass=Letterkwast' '$BUILD_DIR/dist/nl.letterkwast.Letterkwast.desktop'"
# Dragged under the window manager: it moves the splash while the left button is held, and a
# quick click, its release right after the press, leaves the splash where it is, not stuck to
# the pointer.
geometry() { xdotool getwindowgeometry --shell "$splash" | sed -n "s/^$1=//p"; }
x=$(geometry X) y=$(geometry Y)
bx=$((x + 70)) by=$((y + 130)) # the figure's body, inside the outline
xdotool mousemove $bx $by click 1 mousemove $((bx + 60)) $((by + 40))
sleep 0.5 # what must not happen can only be looked for a while
xdotool mousemove $((bx + 90)) $((by + 70))
sleep 0.5
check "a quick click leaves the splash where it was" test "$(geometry X),$(geometry Y)" = "$x,$y"
xdotool mousemove $bx $by mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove $((bx + 20 * step)) $((by + 10 * step)); sleep 0.05; done
xdotool mouseup 1
moved_by_the_drag() { test "$(geometry X),$(geometry Y)" = "$((x + 100)),$((y + 50))"; }
check "a left drag moves the splash with the pointer" wait_for 20 moved_by_the_drag
dragged_to="$(geometry X),$(geometry Y)"
xdotool mousemove $((bx + 200)) $((by + 150))
sleep 0.5
check "and it stays where the drag left it" test "$(geometry X),$(geometry Y)" = "$dragged_to"
wmctrl -i -c "$splash"
check "closed from the task bar, the launcher ends" wait_for 20 program_ended
end_program
e2e_finish
