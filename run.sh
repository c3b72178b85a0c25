#!/usr/bin/env bash
# Sets up this machine (missing packages, build) and starts the log book viewer on the example
# folder; `./run.sh launcher` starts the launcher there instead. Without a display it runs the
# program under a private X server, saves a screenshot in build/ and ends.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
# shellcheck disable=SC2119 # what building and running need, no more
ltkw_install
ltkw_build

program=LTKW_LOG
shot=build/screenshot-logbook.png
if [[ ${1:-} == launcher ]]; then
    program=Letterkwast
    shot=build/screenshot-launcher.png
fi
binary=$PWD/build/bin/$program

if [[ -n ${DISPLAY:-} ]]; then
    cd examples
    exec "$binary"
fi

source scripts/xserver.sh
ltkw_start_xserver || exit 1
trap ltkw_stop_xserver EXIT
# Waits up to 30 s for a window whose name matches (a loaded machine takes a few seconds).
shown() { # shown NAME_REGEX WHAT
    timeout 30 xdotool search --sync --onlyvisible --name "$1" >/dev/null ||
        { echo "run.sh: $2 showed no window within 30 s" >&2; return 1; }
}
# A coloured desktop behind the program, so a shaped window shows its outline.
build/bin/ltkw_backdrop >/dev/null &
backdrop=$!
shown '^backdrop$' "the backdrop"
(cd examples && exec "$binary") &
app=$!
window_name='Letterkwast Kiem - Logboek'
[[ $program == Letterkwast ]] && window_name='^Letterkwast$'
shown "$window_name" "$program"
sleep 1
import -window root "$shot"
kill "$app" "$backdrop" 2>/dev/null || true
wait "$app" "$backdrop" 2>/dev/null || true
echo "No display here: $program ran under a private X server; its screenshot is $shot"
