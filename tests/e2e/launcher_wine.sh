#!/usr/bin/env bash
# The real game's kind: a Windows program, built here with mingw and installed as kwastgame.exe,
# is started by the launcher through Debian's wine, after the splash shows: at mode 755 (the
# kernel refuses to run it) and at 644 (it runs nothing itself), on a bare X server and on a
# desktop, through wine on PATH and through a desktop association for Windows programs.
source "$(dirname "$0")/lib.sh"

# Wine keeps its Windows folders (the prefix) under the test's own home, and its first start
# there makes them. It would offer, in a dialog nobody answers here, to download Mono and Gecko
# (for .NET and HTML); the game needs neither, so both are left out.
export WINEPREFIX=$HOME/.wine
export WINEDLLOVERRIDES="mscoree,mshtml="
# The wineserver and every Windows process of the prefix (the game, explorer, services) end
# with the test; wineserver -w waits until they have.
stop_wine() { wineserver -k 2>/dev/null; timeout 30 wineserver -w 2>/dev/null; }
on_exit stop_wine

# Wine's first start, with the prefix still to make, showed the game's window after 14-24 s
# here with both cores busy with other builds, 17 s with two busy loops on top; later starts
# after 3-6 s. Each start is given 120 s.
GAME_WAIT=120

game=$SCRATCH/kwastgame.exe
check "the Windows game builds" \
    x86_64-w64-mingw32-gcc -O2 -mwindows -o "$game" "$SOURCE_DIR/tests/e2e/windows_game.c"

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
    if ! check "mode $1, $2: then the game's window" \
        wait_for $GAME_WAIT window_exists '^Kwastgame$'; then
        echo "what the launcher and wine printed:"
        tail -n 30 "$OUT"
    fi
    echo "the game's window showed $((SECONDS - begun)) s after the launcher started"
    local noted
    noted=$(cat "$WORK/game-runs" 2>/dev/null)
    check "mode $1, $2: the game started in the working folder with no arguments ($noted)" \
        test "$noted" = "started in Z:${WORK//\//\\} with 0 arguments"
    local id pid
    id=$(xdotool search --onlyvisible --name '^Kwastgame$' | head -n1)
    pid=$(xdotool getwindowpid "$id" 2>/dev/null)
    launched_by=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^GIO_LAUNCHED_DESKTOP_FILE=//p')
    stop_wine
    end_program
}

started_with 755 "wine on PATH"
check "mode 755: not through an association" test -z "$launched_by"
started_with 644 "wine on PATH"
check "mode 644: not through an association" test -z "$launched_by"

check "the desktop session starts" start_desktop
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
