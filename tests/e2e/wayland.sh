#!/usr/bin/env bash
# The programs on a Wayland desktop, under a private headless weston: the viewer and the
# launcher run natively, the launcher shaped through its alpha; with an X display too, the
# launcher takes the X display and stands centred there.
source "$(dirname "$0")/lib.sh"

socket=ltkw-wayland-$$
# The pixman renderer: weston's screenshooter needs a renderer that keeps pixels.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
    --socket="$socket" --debug --idle-time=0 >"$SCRATCH/weston.out" 2>&1 &
weston_pid=$!
on_exit "kill $weston_pid 2>/dev/null; wait $weston_pid 2>/dev/null"
if ! wait_for "$START_BOUND" test -S "$XDG_RUNTIME_DIR/$socket"; then
    echo "weston made no socket within $START_BOUND s" >&2
    tail -n 20 "$SCRATCH/weston.out" >&2
    exit 1
fi
mkdir -p "$WORK/shots"
shot() { # the screen as a PNG; prints its path
    rm -f "$WORK/shots"/*.png
    (cd "$WORK/shots" && WAYLAND_DISPLAY=$socket timeout 10 weston-screenshooter >/dev/null 2>&1)
    find "$WORK/shots" -maxdepth 1 -name '*.png' | head -n1
}
pixels_of() { # pixels_of PNG COLOUR
    convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
alive() { kill -0 "$1" 2>/dev/null; }

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\n' > "$WORK/Logboek/sanne.log"
# WAYLAND_DEBUG: the client's requests, its app id among them, go to $OUT.
start_program -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    "$BIN/LTKW_LOG" -
check "under its menu entry's name as app id" wait_for "$START_BOUND" \
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id("nl\.letterkwast\.Logboek")' "$OUT"
panel_shown() { test "$(pixels_of "$(shot)" '#FFCD78')" -gt 100000; }
check "and shows its panel" wait_for "$START_BOUND" panel_shown
check "the viewer runs natively on Wayland" alive $APP_PID
end_program
panel_gone() { test "$(pixels_of "$(shot)" '#FFCD78')" -lt 1000; }
wait_for "$START_BOUND" panel_gone
empty=$(shot)
white_before=$(pixels_of "$empty" '#FFFFFF')

# Native, as on a Wayland session without XWayland: no X display, no platform chosen.
start_program -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland \
    WAYLAND_DEBUG=client "$BIN/Letterkwast" -
check "under its menu entry's name as app id" wait_for "$START_BOUND" \
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id("nl\.letterkwast\.Letterkwast")' "$OUT"
splash_shown() {
    picture=$(shot)
    [[ $(pixels_of "$picture" '#FA9628') -gt 5000 && $(pixels_of "$picture" '#3264DC') -gt 5000 ]]
}
wait_for "$START_BOUND" splash_shown
check "the launcher runs natively on Wayland" alive $APP_PID
cp "$picture" "$BUILD_DIR/screenshot-launcher-wayland.png" 2>/dev/null
check "the splash shows its ellipse and figure" bash -c \
    "[[ $(pixels_of "$picture" '#FA9628') -gt 5000 && $(pixels_of "$picture" '#3264DC') -gt 5000 ]]"
# The picture's white ground (60,000 pixels) lies outside the outline: none of it shows.
check "outside the outline the compositor's background shows" \
    test $(($(pixels_of "$picture" '#FFFFFF') - white_before)) -lt 500
end_program

# An X display named that cannot be reached (a session's stale DISPLAY): native on Wayland.
unreachable=99
while [[ -e /tmp/.X11-unix/X$unreachable || -e /tmp/.X$unreachable-lock ]]; do
    unreachable=$((unreachable + 1))
done
start_program -u QT_QPA_PLATFORM DISPLAY=:$unreachable WAYLAND_DISPLAY="$socket" \
    XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$BIN/Letterkwast" -
check "with an X display that cannot be reached, on Wayland" wait_for "$START_BOUND" \
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id("nl\.letterkwast\.Letterkwast")' "$OUT"
wait_for "$START_BOUND" splash_shown
check "the launcher runs on" alive $APP_PID
end_program

# Both displays: the launcher takes the X display, where it can place its window.
check "with an X display too, the splash opens there" start_program -u QT_QPA_PLATFORM \
    WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland "$BIN/Letterkwast" '^Letterkwast$'

id=$(window_id '^Letterkwast$')
geometry() { xdotool getwindowgeometry --shell "$id" | sed -n "s/^$1=//p"; }
check "centred on the X screen" test "$(geometry X),$(geometry Y)" = "442,360"
e2e_finish
