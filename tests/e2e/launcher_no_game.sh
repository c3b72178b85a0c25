#!/usr/bin/env bash
# Without any kwastgame.exe the splash still shows, and the launcher says nothing.
source "$(dirname "$0")/lib.sh"
export PATH=/usr/bin:/bin # no kwastgame.exe anywhere on it
require "the launcher starts" start_program "$BIN/Letterkwast" '^Letterkwast$'
check "the splash shows" window_exists '^Letterkwast$'
# A message would come while the splash is shown; a second look after a moment sees it too.
sleep 1
check "it is the only window: no message" test "$(xdotool search --onlyvisible --name '.' | wc -l)" = 1
check "the launcher still runs" kill -0 "$APP_PID"
check "and printed nothing" test ! -s "$OUT"
e2e_finish
