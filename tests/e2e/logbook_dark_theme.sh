#!/usr/bin/env bash
# Under a dark desktop theme (qt6ct's "darker" scheme) the texts on the parchment and on the
# orange panel, and the find bar's words, read as under a light theme: drawn exactly as there,
# while the list follows the theme.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/Logboek" "$HOME/.config/qt6ct"
printf 'een appel\r\n' >"$WORK/Logboek/appel.log"
printf '[Appearance]\ncustom_palette=true\ncolor_scheme_path=%s\nstyle=Fusion\n' \
    /usr/share/qt6ct/colors/darker.conf >"$HOME/.config/qt6ct/qt6ct.conf"

# Where the texts lie in the window, which covers the screen from its top-left corner here:
# WIDTHxHEIGHT+X+Y. The find bar's words lie right of its edit box, found in each screenshot.
declare -A TEXTS=([title]=82x22+328+10 [credit]=175x14+60+38 [instruction]=200x42+326+156)
BAR_Y=476 BAR_H=26 BAR_LEFT=77 BAR_RIGHT=574

pixel_of() { # pixel_of SHOT X Y: the colour there as rrggbb
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p'
}
luminance() { # luminance RRGGBB: about 0 (black) to 255 (white)
    echo $(((2126 * 16#${1:0:2} + 7152 * 16#${1:2:2} + 722 * 16#${1:4:2}) / 10000))
}
crop() { convert "$1" -crop "$2" +repage "$3"; } # crop SHOT GEOMETRY OUT
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
# The edit box's right edge in the find bar: the last column of its middle row in the edit's
# own colour (the theme's base), left of the words.
edit_right() { # edit_right SHOT BASE_RRGGBB
    convert "$1" -crop "$((BAR_RIGHT - BAR_LEFT))x1+$BAR_LEFT+$((BAR_Y + BAR_H / 2))" +repage \
        -depth 8 txt:- | awk -v base="$2" -v left="$BAR_LEFT" -F'[,: ]+' \
        'tolower($0) ~ "#" base { last = $1 } END { print left + last }'
}

# Shoots the list view and the find bar of one run: SHOT-list.png, SHOT-find.png.
shoot() { # shoot SHOT ENV...
    local shot=$1
    shift
    require "the viewer starts ($shot)" start_program "$@" "$BIN/LTKW_LOG" \
        '^Letterkwast Kiem - Logboek$'
    xdotool mousemove 1000 900 # nothing hovered
    settled "$shot-list"
    click_at $LIST_X $LIST_Y
    wait_for 20 content_view_shown
    xdotool key ctrl+f
    xdotool type --delay 20 appel
    xdotool key Return # round the end: "1 van 1", "vanaf het begin"
    xdotool mousemove 1000 900
    settled "$shot-find"
    end_program
}
# Takes screenshots until two in a row are the same: the window has drawn what it was given.
settled() {
    import -window root "$WORK/$1.png"
    for _ in $(seq 50); do
        sleep 0.2
        import -window root "$WORK/$1-next.png"
        same "$WORK/$1.png" "$WORK/$1-next.png" && return 0
        mv "$WORK/$1-next.png" "$WORK/$1.png"
    done
    return 1
}

shoot light -u QT_QPA_PLATFORMTHEME
shoot dark QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$HOME/.config"
cp "$WORK/dark-find.png" "$BUILD_DIR/screenshot-dark-theme.png"

# The premise: the dark scheme is in force, the list drawn on its dark base.
check "under qt6ct the list is dark ($(pixel_of "$WORK/dark-list.png" 150 400))" \
    test "$(luminance "$(pixel_of "$WORK/dark-list.png" 150 400)")" -lt 80
check "under the light theme it is light" \
    test "$(luminance "$(pixel_of "$WORK/light-list.png" 150 400)")" -gt 200

for text in "${!TEXTS[@]}"; do
    crop "$WORK/light-list.png" "${TEXTS[$text]}" "$WORK/light-$text.png"
    crop "$WORK/dark-list.png" "${TEXTS[$text]}" "$WORK/dark-$text.png"
    check "the $text reads as under the light theme" same "$WORK/light-$text.png" "$WORK/dark-$text.png"
done

light_edge=$(edit_right "$WORK/light-find.png" ffffff)
dark_edge=$(edit_right "$WORK/dark-find.png" 3d3d3d)
check "the find bar's edit box ends where it does under the light theme ($dark_edge, $light_edge)" \
    test "$dark_edge" = "$light_edge"
words="$((BAR_RIGHT - light_edge - 5))x$BAR_H+$((light_edge + 5))+$BAR_Y"
crop "$WORK/light-find.png" "$words" "$WORK/light-words.png"
crop "$WORK/dark-find.png" "$words" "$WORK/dark-words.png"
check "the find bar's words show" bash -c "[[ \$(convert '$WORK/light-words.png' -format %k info:) -gt 4 ]]"
check "the find bar's words read as under the light theme" \
    same "$WORK/light-words.png" "$WORK/dark-words.png"
e2e_finish
