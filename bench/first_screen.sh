#!/usr/bin/env bash
# How soon the viewer shows a log: runs the viewer (COMMAND) in DIR on the current X display,
# waits for its window, sends KEY, and waits until the viewer says the whole log is shown. The
# viewer tells the moments by its own load log (ltkw.load): "first screen painted", and "shown:"
# once all of the log is in.
# Usage: first_screen.sh DIR KEY -- COMMAND...
# Prints: "<ms from the key to the first screen painted> <ms from the key to all shown>"
set -euo pipefail
dir=$1 key=$2
shift 3
work=$(mktemp -d)
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Each line of the viewer's log with the moment it came, in ms since the epoch.
stamp='import sys, time
for line in sys.stdin:
    print(int(time.time() * 1000), line, end="", flush=True)'
(cd "$dir" && QT_LOGGING_RULES='ltkw.load.debug=true' exec "$@" 2>&1 >/dev/null |
    python3 -u -c "$stamp" >"$work/log") &
runner=$!
cleanup() {
    pkill -P "$runner" 2>/dev/null || true
    kill "$runner" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Letterkwast Kiem - Logboek' | head -n1)
# Let the window settle first, so that the time runs from the key.
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
from=$(now_ms)
xdotool key "$key"
deadline=$((from + 60000))
until grep -q ' ltkw.load: shown:' "$work/log"; do
    if (($(now_ms) > deadline)); then
        echo "the log was not all shown after 60 s" >&2
        exit 1
    fi
    sleep 0.01
done
first=$(awk '/first screen painted/ { print $1; exit }' "$work/log")
shown=$(awk '/ ltkw.load: shown:/ { print $1; exit }' "$work/log")
echo "$((first - from)) $((shown - from))"
