# shellcheck shell=bash
# Sourced by the end-to-end tests: a private X server, a scratch folder, checks. Whatever a
# script starts or makes, through these helpers or handed to on_exit, is stopped and removed when
# it exits, however it exits. BIN (the built programs) and SOURCE_DIR come from ctest.
set -uo pipefail
source "$SOURCE_DIR/scripts/xserver.sh"

failures=0
checks=0
APP_PID=
DESKTOP_PID=
exit_steps=()
# One scratch folder holds all: the programs' working folder, a home of the test's own (so
# the user's Qt settings, personal default printer, trash and window manager settings never
# reach the programs under test), and what the programs print.
SCRATCH=$(mktemp -d)
WORK=$SCRATCH/work
export HOME=$SCRATCH/home
OUT=$SCRATCH/program.out
mkdir -p "$WORK" "$HOME"

# on_exit COMMAND...: runs COMMAND when the script exits, after the steps handed over later
# (last in, first out: a folder mounted after another is unmounted before it). A subshell's
# steps would be lost with the subshell, so one is refused there.
on_exit() {
    if ((BASH_SUBSHELL > 0)); then
        echo "on_exit called in a subshell, where its step would never run: $*" >&2
        return 1
    fi
    exit_steps=("$*" "${exit_steps[@]}")
}

e2e_cleanup() {
    local step
    for step in "${exit_steps[@]}"; do eval "$step"; done
    end_program
    if [[ -n $DESKTOP_PID ]]; then
        kill "$DESKTOP_PID" 2>/dev/null
        wait "$DESKTOP_PID" 2>/dev/null
    fi
    ltkw_stop_xserver
    [[ -n $SCRATCH && -d $SCRATCH ]] && rm -rf "$SCRATCH"
}
trap e2e_cleanup EXIT

# A check that fails says what it saw beside what it wanted: a comparison by `test` its two
# sides, any other check the command it ran, with its words as they were expanded. Its status is
# the command's.
check() { # check "what" command...
    local what=$1 status=0
    shift
    checks=$((checks + 1))
    "$@" || status=$?
    if ((status == 0)); then
        echo "ok: $what"
        return 0
    fi
    echo "FAILED: $what"
    if [[ $1 == test && $# == 4 && $3 =~ ^(=|==|!=|-eq|-ne|-lt|-le|-gt|-ge)$ ]]; then
        printf '  saw:    %s\n  wanted: %s %s\n' "$2" "$3" "$4"
    else
        printf '  ran:' && printf ' %q' "$@" && printf ' (status %d)\n' "$status"
    fi
    failures=$((failures + 1))
    return "$status"
}

# A check that what follows needs: where it fails, the script ends there, instead of piling
# up failures that only repeat it.
require() { # require "what" command...
    check "$@" || e2e_finish
}

# Ends a script that cannot run here as skipped (ctest's SKIP_RETURN_CODE), saying why.
skip() {
    echo "skipped: $*"
    exit 77
}

# Writes $WORK/viewer-without, which starts the viewer with the library LIBRARY hidden from it
# alone (a bind mount of /dev/null in a mount namespace of its own): the copy that the viewer
# would load, beside its own C library. Skips the script where that cannot be done here.
write_viewer_without() { # write_viewer_without LIBRARY
    [[ $(id -u) == 0 ]] || skip "needs root to hide $1 in a mount namespace"
    local library
    library=$(dirname "$(ldd "$BIN/LTKW_LOG" | awk '$1 == "libc.so.6" { print $3 }')")/$1
    [[ -e $library ]] || skip "$1 is not installed: nothing to hide"
    unshare --mount --propagation private true 2>/dev/null ||
        skip "cannot make a mount namespace here"
    cat >"$WORK/viewer-without" <<EOF
#!/bin/sh
exec unshare --mount --propagation private sh -c 'mount --bind /dev/null "\$1" && exec "\$2"' \\
    - "$library" "$BIN/LTKW_LOG"
EOF
    chmod +x "$WORK/viewer-without"
}

# Ends the script with the count of its checks; the exit trap cleans up.
e2e_finish() {
    echo "$((checks - failures)) passed, $failures failed"
    [[ $failures == 0 ]]
    exit
}

# Where the log window's controls are on the private X server, where no window manager moves it:
# the window's client starts at the screen's top-left corner. Named once for every script.
# shellcheck disable=SC2034 # used by the scripts that source this
LIST_X=113 LIST_Y=127 LIST_ROW=16 # the first name in the list, and the height of a row
MEMO_X=200 MEMO_Y=250             # inside the memo
TERUG_X=131 TERUG_Y=79
# shellcheck disable=SC2034
STOP_X=348 STOP_Y=79
# shellcheck disable=SC2034
BUTTONS_Y=532 OPSLAAN_X=148 VERWIJDEREN_X=325 AFDRUKKEN_X=502

# Starts a program in the working folder, with the environment changed as env(1) takes it, and
# waits for its X window (a name of - waits for none). What it prints goes to $OUT.
start_program() { # start_program [-u NAME | NAME=VALUE]... BINARY WINDOW_NAME_REGEX
    local settings=()
    while [[ $1 == -u || $1 == *=* ]]; do
        [[ $1 == -u ]] && settings+=("$1") && shift
        settings+=("$1")
        shift
    done
    (cd "$WORK" && exec env "${settings[@]}" "$1" >"$OUT" 2>&1) &
    APP_PID=$!
    [[ $2 == - ]] && return 0
    wait_for "$START_BOUND" window_exists "$2" && return 0
    echo "no window named '$2' showed within $START_BOUND s; $1 $(kill -0 "$APP_PID" 2>/dev/null &&
        echo "still runs" || echo "has ended")" >&2
    tail -n 20 "$OUT" >&2
    return 1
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
    wait_for "$START_BOUND" bash -c 'wmctrl -m >/dev/null 2>&1' &&
        wait_for "$START_BOUND" window_exists '^TaskBar$' &&
        return 0
    # Why not, for a failure that may not come again at will.
    if kill -0 "$DESKTOP_PID" 2>/dev/null; then
        echo "IceWM runs, but no window manager or task bar showed within $START_BOUND s" >&2
    else
        wait "$DESKTOP_PID"
        echo "IceWM ended, status $?" >&2
    fi
    tail -n 20 "$WORK/.icewm.out" >&2
    return 1
}

# Wine for the Windows game, with its Windows folders (the prefix) under the test's own home:
# its first start there makes them. Wine would offer, in a dialog nobody answers here, to
# download Mono and Gecko (for .NET and HTML); the game needs neither, so both are left out.
# The wineserver and every Windows process of the prefix (the game, explorer, services) end
# with the test.
use_wine() {
    export WINEPREFIX=$HOME/.wine
    export WINEDLLOVERRIDES="mscoree,mshtml="
    on_exit stop_wine
}
stop_wine() { # ends every process of the prefix; wineserver -w waits until they have ended
    wineserver -k 2>/dev/null
    timeout 30 wineserver -w 2>/dev/null
}
# Wine's first start, with the prefix still to make, showed the game's window after 14-19 s on
# two cores already shared with other builds (load 5-10), 28 s with two busy loops on top; later
# starts after 3-6 s. Each start is given 120 s, four times the slowest.
# shellcheck disable=SC2034 # used by the scripts that source this
GAME_WAIT=120

# A plain window behind what a test shows, whose clicks it records in $WORK/backdrop-clicks (a
# click that falls through a shaped window reaches it); ended with the test.
start_backdrop() {
    "$BIN/ltkw_backdrop" >"$WORK/backdrop-clicks" &
    local backdrop=$!
    on_exit "kill $backdrop 2>/dev/null; wait $backdrop 2>/dev/null"
    wait_for "$START_BOUND" window_exists '^backdrop$'
}

# The programs installed where other users can reach them, as an installed program always is:
# the build may lie in a folder that only root may enter (a clone in a private temporary
# folder). Staged under the scratch folder, $SCRATCH/stage/programs, the game's folder that
# installing makes included.
stage_programs() {
    DESTDIR="$SCRATCH/stage" cmake --install "$BUILD_DIR" --prefix /programs \
        >"$SCRATCH/install.out" 2>&1 && return 0
    echo "installing the programs failed:" >&2
    cat "$SCRATCH/install.out" >&2
    return 1
}

# The game's kind: a Windows GUI program whose window is titled "Kwastgame", built with mingw.
build_windows_game() { # build_windows_game OUTPUT
    x86_64-w64-mingw32-gcc -O2 -mwindows -o "$1" "$SOURCE_DIR/tests/e2e/windows_game.c"
}

# Where WINDOW names a window, pixel and click_at take coordinates in it (under a window
# manager, which puts the client below its title bar); else the screen's.
WINDOW=

# The colour of one pixel as rrggbb.
pixel() {
    import -window "${WINDOW:-root}" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}

click_at() { # click_at X Y [BUTTON]
    if [[ -n $WINDOW ]]; then
        xdotool mousemove --window "$WINDOW" "$1" "$2" click "${3:-1}"
    else
        xdotool mousemove "$1" "$2" click "${3:-1}"
    fi
    sleep 0.3
}

window_exists() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
window_gone() { ! window_exists "$1"; }
# The first shown window whose name matches; nothing where none is shown.
window_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# Gives the keyboard to the first shown window whose name matches, and keys to it when given.
focus_window() { # focus_window NAME_REGEX [KEYS...]
    local id
    id=$(window_id "$1")
    [[ -n $id ]] || return 1
    shift
    xdotool windowfocus --sync "$id" ${1:+key "$@"}
}
viewer_alive() { kill -0 "$APP_PID" 2>/dev/null; } # the program start_program started
program_ended() { ! viewer_alive; }
# The print jobs that the scheduler whose spool folder is SPOOL has kept, each one's document.
jobs_in_spool() { find "$1" -maxdepth 1 -name 'd*-001' 2>/dev/null | wc -l; }
more_jobs_than() { [[ $(jobs_in_spool "$1") -gt $2 ]]; } # more_jobs_than SPOOL COUNT
# The document of the newest job in SPOOL.
newest_job() {
    find "$1" -maxdepth 1 -name 'd*-001' -printf '%T@ %p\n' 2>/dev/null | sort -n | tail -n1 |
        cut -d' ' -f2-
}
# Whether the window with the keyboard focus is named as the pattern says: keys typed now reach it.
window_focused() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -q -- "$1"; }

# Whether the log window shows its content view: the back button's olive face, not the list
# panel's light orange, under where it lies.
content_view_shown() { [[ $((16#$(pixel "$TERUG_X" "$TERUG_Y" | cut -c5-6))) -lt 100 ]]; }

# The clipboard as another program reads it, compared with TEXT byte for byte (trailing line
# breaks included).
CLIP_MARK='<leeg>'
clipboard_is() { # clipboard_is TEXT [SELECTION]
    [[ "$(timeout 5 xclip -o -selection "${2:-clipboard}" 2>/dev/null; printf '|')" == "$1|" ]]
}
# Puts a mark on the clipboard, so that a copy can be told from no copy yet.
mark_clipboard() {
    printf '%s' "$CLIP_MARK" | xclip -i -selection clipboard >/dev/null 2>&1
    wait_for 5 clipboard_is "$CLIP_MARK"
}
clipboard_changed() { ! clipboard_is "$CLIP_MARK"; }
# Sends KEYS to the focused window and waits until they have put something on the clipboard;
# prints it (the mark where nothing came within the bound).
copied_by() { # copied_by KEYS...
    mark_clipboard
    xdotool key "$@"
    wait_for 5 clipboard_changed
    timeout 5 xclip -o -selection clipboard 2>/dev/null
}
# Whether the memo holds exactly TEXT (empty: nothing), as copying all of it gives; meant for
# wait_for, which tries again while the viewer is still busy.
memo_shows() { # memo_shows TEXT
    mark_clipboard
    click_at "$MEMO_X" "$MEMO_Y"
    xdotool key ctrl+a ctrl+c
    wait_for 2 clipboard_is "${1:-$CLIP_MARK}"
}

# How long a program, a server or a desktop may take to come up, also on a machine whose cores
# are all busy (measured: a few seconds at most with two busy loops on two cores).
START_BOUND=30

# The text of the viewer's error report (the window titled LTKW_LOG), copied from it as a user
# can; the report is closed afterwards. Fails when no report opens.
error_text() {
    wait_for 20 window_exists '^LTKW_LOG$' || return 1
    focus_window '^LTKW_LOG$'
    copied_by ctrl+c
    focus_window '^LTKW_LOG$' Return
    wait_for 20 window_gone '^LTKW_LOG$'
}

wait_for() { # wait_for SECONDS command...
    local until=$((SECONDS + $1))
    shift
    while ((SECONDS < until)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

ltkw_start_xserver || exit 1
