#!/usr/bin/env bash
# The launcher as a user sees it: shaped, centred, draggable, and the game started once.
source "$(dirname "$0")/lib.sh"
assets=$SOURCE_DIR/assets/launcher

cat > "$WORK/kwastgame.exe" <<GAME
#!/bin/sh
echo "started \$\$ in \$(pwd) with \$# arguments" >> "$WORK/game-runs"
echo "\${QT_QPA_PLATFORM-not chosen}" > "$WORK/game-platform"
GAME
chmod +x "$WORK/kwastgame.exe"

require "the backdrop shows" start_backdrop
require "the launcher starts" start_program "$BIN/Letterkwast" '^Letterkwast$'
id=$(window_id '^Letterkwast$')
geometry() { xdotool getwindowgeometry --shell "$id" | sed -n "s/^$1=//p"; }
centred() { test "$(geometry X),$(geometry Y)" = "442,360"; }
check "centred at ((1280-395)/2, (1024-303)/2)" wait_for 20 centred
x=$(geometry X) y=$(geometry Y)
check "the game started, from the working folder, with no arguments" \
    wait_for 20 grep -q "^started [0-9]* in $WORK with 0 arguments\$" "$WORK/game-runs"
check "exactly once" test "$(wc -l <"$WORK/game-runs")" = 1
check "with the Qt platform as it was given, not the launcher's own choice" \
    test "$(cat "$WORK/game-platform")" = "not chosen"
shape_shown() {
    "$BIN/ltkw_shape_check" "$x" "$y" "$assets" 4a7a9c
}
check "what shows is exactly the stored outline" wait_for 20 shape_shown

# A click outside the outline (the splash's own top-left corner) reaches the window behind.
click_at $((x + 3)) $((y + 3))
check "a click outside the outline falls through" \
    wait_for 20 grep -q "^click $((x + 3)) $((y + 3)) 1\$" "$WORK/backdrop-clicks"

# Inside the outline: the figure's body.
bx=$((x + 70)) by=$((y + 130))
xdotool mousemove $bx $by mousedown 3 mousemove $((bx + 60)) $((by + 40)) mouseup 3
sleep 0.5 # what must not happen can only be looked for a while
check "a right drag leaves the splash where it was" test "$(geometry X),$(geometry Y)" = "$x,$y"
check "and the click did not fall through" bash -c "! grep -q '^click $bx $by' '$WORK/backdrop-clicks'"
xdotool mousemove $bx $by mousedown 1
sleep 0.2
for step in 1 2 3 4 5; do xdotool mousemove $((bx + 20 * step)) $((by + 10 * step)); sleep 0.05; done
xdotool mouseup 1
sleep 0.5
moved_by_the_drag() { test "$(geometry X),$(geometry Y)" = "$((x + 100)),$((y + 50))"; }
check "a left drag moves the splash with the pointer" wait_for 20 moved_by_the_drag
check "the game is still started only once" test "$(wc -l < "$WORK/game-runs")" = 1
e2e_finish
