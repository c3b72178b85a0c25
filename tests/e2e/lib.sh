# Sourced by the end-to-end tests: a private X server, a scratch working directory, checks.
# BIN (the built programs) and SOURCE_DIR come from ctest.
set -uo pipefail
source "$SOURCE_DIR/scripts/xserver.sh"

failures=0
checks=0
WORK=$(mktemp -d)
APP_PID=
DESKTOP_PID=
# A home of the test's own: the user's Qt settings, personal default printer (~/.cups), trash
# and window manager settings never reach the programs under test.
export HOME=$WORK/.home
mkdir -p "$HOME"

check() { # check "what" command...
    local what=$1
    shift
    checks=$((checks + 1))
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

e2e_finish() {
    end_program
    [[ -n $DESKTOP_PID ]] && kill "$DESKTOP_PID" 2>/dev/null
    [[ -n $DESKTOP_PID ]] && wait "$DESKTOP_PID" 2>/dev/null
    ltkw_stop_xserver
    rm -rf "$WORK"
    echo "$((checks - failures)) passed, $failures failed"
    [[ $failures == 0 ]]
}

# Where the log window's controls are on the private X server, where no window manager moves it:
# the window's client starts at the screen's top-left corner. Named once for every script.
LIST_X=113 LIST_Y=127 LIST_ROW=16 # the first name in the list, and the height of a row
MEMO_X=200 MEMO_Y=250             # inside the memo
TERUG_X=131 TERUG_Y=79
STOP_X=348 STOP_Y=79
BUTTONS_Y=532 OPSLAAN_X=148 VERWIJDEREN_X=325 AFDRUKKEN_X=502

# Starts a program in the scratch directory and waits for its window.
start_program() { # start_program BINARY WINDOW_NAME_REGEX
    (cd "$WORK" && exec "$1" >"$WORK.out" 2>&1) &
    APP_PID=$!
    timeout 10 xdotool search --sync --onlyvisible --name "$2" >/dev/null
}

# Ends the program that start_program started, if it still runs.
end_program() {
    [[ -n $APP_PID ]] && kill "$APP_PID" 2>/dev/null
    [[ -n $APP_PID ]] && wait "$APP_PID" 2>/dev/null
    APP_PID=
}

# A desktop session on the private X server: IceWM, a window manager with a task bar along the
# bottom, so that a maximised window is shorter than the screen and task bars name windows.
start_desktop() {
    icewm >"$WORK/.icewm.out" 2>&1 &
    DESKTOP_PID=$!
    wait_for 10 bash -c 'wmctrl -m >/dev/null 2>&1' &&
        wait_for 10 bash -c "xdotool search --onlyvisible --name '^TaskBar\$' >/dev/null 2>&1"
}

# The colour of one screen pixel as rrggbb.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}

click_at() { # click_at X Y [BUTTON]
    xdotool mousemove "$1" "$2" click "${3:-1}"
    sleep 0.3
}

window_exists() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

wait_for() { # wait_for SECONDS command...
    local until=$((SECONDS + $1))
    shift
    while ((SECONDS < until)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

ltkw_start_xserver
