#!/usr/bin/env bash
# At scale 3 on a 1366 x 768 screen the splash (1185 x 909 at that scale) would reach below the
# screen: it is drawn smaller, wholly on the screen and centred, its outline exact in device
# pixels and clicks outside it falling through. At 1920 x 1080 it keeps its size.
export LTKW_SCREEN=1366x768x24
source "$(dirname "$0")/lib.sh"
assets=$SOURCE_DIR/assets/launcher

require "the backdrop shows" start_backdrop

require "the launcher starts at 3" start_program QT_SCALE_FACTOR=3 "$BIN/Letterkwast" '^Letterkwast$'
id=$(window_id '^Letterkwast$')
eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=\([0-9]*\)$/\1=\2/p')"
echo "the splash at 3: ${WIDTH}x$HEIGHT at $X,$Y"
check "it lies wholly on the screen" test $((Y + HEIGHT <= 768 && X + WIDTH <= 1366 && X >= 0 && Y >= 0)) = 1
check "centred across it" test $(((1366 - WIDTH) / 2 - X)) -le 2
# The room at 3 is 455 x 256 pixels: the splash at 256 / 303 of its size, 3 device pixels a pixel.
scale=$(awk 'BEGIN { printf "%.9f", 3 * 256 / 303 }')
check "what shows is its outline and picture made for that size" \
    wait_for 20 "$BIN/ltkw_shape_check" "$X" "$Y" "$assets" 4a7a9c "$scale"
import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$BUILD_DIR/screenshot-splash-small-screen.png" 2>/dev/null
# A click on the backdrop beside the splash's top-left, outside its outline, falls through.
click_at $((X + 3)) $((Y + 3))
check "a click outside the outline falls through" \
    wait_for 20 grep -q "^click $((X + 3)) $((Y + 3)) 1\$" "$WORK/backdrop-clicks"
end_program
e2e_finish
