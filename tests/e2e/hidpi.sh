#!/usr/bin/env bash
# A screen scaled by two: the viewer's pictures are drawn from their 2x assets pixel for pixel,
# not stretched from the 1x ones. The stop button: 152 x 32 at 272,63, so 304 x 64 at 544,126.
LTKW_SCREEN=2560x2048x24
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek"
require "the viewer starts" start_program QT_SCALE_FACTOR=2 "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
assets=$SOURCE_DIR/assets/logbook
stop_is_2x() {
    import -window root -crop 304x64+544+126 +repage "$WORK/stop.png"
    test "$(differing "$WORK/stop.png" "$assets/stop@2x.png")" = 0
}
check "the stop button is its 2x picture, pixel for pixel" wait_for 20 stop_is_2x
convert "$assets/stop.png" -scale 200% "$WORK/stretched.png"
check "and not the 1x picture stretched" test "$(differing "$WORK/stop.png" "$WORK/stretched.png")" -gt 1000
cp "$WORK/stop.png" "$BUILD_DIR/screenshot-stop-scale2.png" 2>/dev/null
e2e_finish
