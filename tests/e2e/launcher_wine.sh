#!/usr/bin/env bash
# The real game's kind: a Windows program, built here with mingw and installed as kwastgame.exe,
# is started by the launcher through Debian's wine, after the splash shows: at mode 755 (a program
# the kernel cannot run) and at 644 (no program at all), on a bare X server and on a
# desktop, through wine on PATH and through a desktop association for Windows programs.
source "$(dirname "$0")/lib.sh"

use_wine

game=$SCRATCH/kwastgame.exe
check "the Windows game builds" build_windows_game "$game"

# The test's home holds nothing else, so GIO finds no association for Windows programs, as
# none is on a Debian system with wine installed: wine's menu entry lies only in wine's own
# folder and among its documentation's examples. One is set up for the last start.
applications=$HOME/.local/share/applications

# started_with MODE HOW: the launcher, started in the game's folder with kwastgame.exe at MODE,
# shows its splash and then the game's window; HOW says which way wine was reached.
started_with() {
    install -m "$1" "$game" "$WORK/kwastgame.exe"
    rm -f "$WORK/game-runs"
    local begun=$SECONDS
    check "mode $1, $2: the splash shows" start_program "$BIN/Letterkwast" '^Letterkwast$'
    if check "mode $1, $2: then the game's window" \
        wait_for $GAME_WAIT window_exists '^Kwastgame$'; then
        echo "the game's window showed $((SECONDS - begun)) s after the launcher started"
    else
        echo "what the launcher and wine printed:"
        tail -n 30 "$OUT"
    fi
    local noted
    noted=$(cat "$WORK/game-runs" 2>/dev/null)
    check "mode $1, $2: the game started in the working folder with no arguments ($noted)" \
        test "$noted" = "started in Z:${WORK//\//\\} with 0 arguments"
    local id pid
    id=$(window_id '^Kwastgame$')
    pid=$(xdotool getwindowpid "$id" 2>/dev/null)
    launched_by=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^GIO_LAUNCHED_DESKTOP_FILE=//p')
    stop_wine
    end_program
}

started_with 755 "wine on PATH"
check "mode 755: not through an association" test -z "$launched_by"
started_with 644 "wine on PATH"
check "mode 644: not through an association" test -z "$launched_by"

require "the desktop session starts" start_desktop
started_with 644 "on a desktop"
started_with 755 "on a desktop"

# Wine's own menu entry, installed for this user as Debian's wine documents it (it copies the
# same file from the documentation's examples); GIO reads the types from the cache that
# update-desktop-database writes.
mkdir -p "$applications"
cp /usr/share/wine/applications/wine.desktop "$applications/"
update-desktop-database "$applications"
started_with 644 "through wine's menu entry"
check "mode 644: started through wine's menu entry" test "$launched_by" = "$applications/wine.desktop"
e2e_finish
