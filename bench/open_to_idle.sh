#!/usr/bin/env bash
# Whole-process cost of showing a log: runs COMMAND in DIR on the current X display, waits for
# its window, sends KEYS when given (the viewer opens a log on a key, a log viewer given the
# file on its command line needs none), then waits until no thread of the process has run for
# 300 ms: the text is shown and the process is idle.
# Usage: open_to_idle.sh DIR WINDOW_NAME_REGEX KEYS|- -- COMMAND...
# Prints: "<CPU ms of the whole process> <ms from the key (or the start) to idle> <peak MiB>"
set -euo pipefail
dir=$1 name=$2 keys=$3
shift 4

# Nanoseconds on a CPU, summed over the process's threads.
cpu_ns() {
    local sum=0 t ns
    for t in /proc/"$1"/task/*/schedstat; do
        read -r ns _ <"$t" 2>/dev/null || continue
        sum=$((sum + ns))
    done
    echo "$sum"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

start=$(now_ms)
(cd "$dir" && exec "$@" >/dev/null 2>&1) &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name "$name" | head -n1)
from=$start
if [[ $keys != - ]]; then
    # Let the window settle first, so that the time runs from the key.
    sleep 0.5
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    from=$(now_ms)
    read -ra key_list <<<"$keys" # one or more keys, as xdotool names them
    xdotool key "${key_list[@]}"
fi
last=$(cpu_ns "$pid") last_change=$(now_ms) quiet_since=$(now_ms)
while (($(now_ms) - quiet_since < 300)); do
    sleep 0.02
    cpu=$(cpu_ns "$pid")
    if ((cpu != last)); then
        # A thread ran: the moment it last ran is the end of the work so far.
        last=$cpu last_change=$(now_ms) quiet_since=$(now_ms)
    fi
    if (($(now_ms) - from > 60000)); then
        echo "still busy after 60 s" >&2
        exit 1
    fi
done
peak_kb=$(awk '/^VmHWM:/ { print $2 }' /proc/"$pid"/status)
echo "$((last / 1000000)) $((last_change - from)) $((peak_kb / 1024))"
