#!/usr/bin/env bash
# On a scaled screen the splash shows at the screen's own resolution: its picture drawn from the
# 2x one and its outline in device pixels, not the 1x splash enlarged pixel by pixel; clicks
# outside that outline still fall through.
source "$(dirname "$0")/lib.sh"
assets=$SOURCE_DIR/assets/launcher

require "the backdrop shows" start_backdrop

# The splash at SCALE, centred on the 1280 x 1024 screen: its geometry in device pixels.
x=0 y=0 w=0 h=0
show_splash() { # show_splash SCALE
    end_program
    require "the launcher starts at $1" start_program QT_SCALE_FACTOR="$1" "$BIN/Letterkwast" '^Letterkwast$'
    local id
    id=$(window_id '^Letterkwast$')
    eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=\([0-9]*\)$/\1=\2/p')"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
}
shape_shown() { "$BIN/ltkw_shape_check" "$x" "$y" "$assets" 4a7a9c "$1" >"$WORK/shape"; }
clicked() { grep -q "^click $1 $2 1\$" "$WORK/backdrop-clicks"; } # clicked X Y
not_clicked() { ! clicked "$@"; }
marks=0
grab() { import -window root -crop "${w}x$h+$x+$y" +repage "$1"; } # grab FILE

show_splash 1
check "at 1 what shows is exactly the stored outline" wait_for 20 shape_shown 1
grab "$WORK/splash-1.png"

for scale in 1.25 1.5 1.75 2; do
    show_splash $scale
    check "at $scale what shows is the splash's own outline and picture in device pixels" \
        wait_for 20 shape_shown $scale
    grab "$WORK/splash-$scale.png"
    # The 1x splash enlarged pixel by pixel to the same size, as the launcher showed it before.
    convert "$WORK/splash-1.png" -sample "${w}x$h!" "$WORK/enlarged-$scale.png"
    differing=$(compare -metric AE "$WORK/splash-$scale.png" "$WORK/enlarged-$scale.png" null: 2>&1)
    echo "at $scale: $differing of $((w * h)) pixels differ from the 1x splash enlarged"
    check "at $scale the splash is not the 1x one enlarged (a fortieth of its pixels differ)" \
        test "${differing%% *}" -gt $((w * h / 40))
    cat "$WORK/shape"
    read -r _ sx sy < <(grep '^stair ' "$WORK/shape")
    click_at "$sx" "$sy"
    check "at $scale a click beside the outline, where the enlarged one was, falls through" \
        wait_for 20 clicked "$sx" "$sy"
    # A click inside the outline where the enlarged one had none is the splash's: a click after
    # it, outside the splash, reaches the backdrop after the first would have.
    read -r _ rx ry < <(grep '^rim ' "$WORK/shape")
    click_at "$rx" "$ry"
    marks=$((marks + 1))
    click_at 5 "$marks"
    check "at $scale a click beside it has come through" wait_for 20 clicked 5 "$marks"
    check "at $scale a click inside the outline, where the enlarged one had none, stays the splash's" \
        not_clicked "$rx" "$ry"
    cp "$WORK/splash-$scale.png" "$BUILD_DIR/screenshot-splash-scale$scale.png" 2>/dev/null
done
e2e_finish
