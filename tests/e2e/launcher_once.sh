#!/usr/bin/env bash
# Pupils double-click: a second start while a launcher runs brings its splash to the front and
# starts no second game; a launcher killed outright keeps no later start from starting the game,
# and one that hangs makes the next start say so.
source "$(dirname "$0")/lib.sh"

# The game goes on running, as a real one does, with whatever it was given open.
cat > "$WORK/kwastgame.exe" <<GAME
#!/bin/sh
echo "started \$\$" >> "$WORK/game-runs"
exec sleep 600
GAME
chmod +x "$WORK/kwastgame.exe"
stop_games() {
    local word pid
    while read -r word pid; do [[ $word == started ]] && kill "$pid"; done 2>/dev/null <"$WORK/game-runs"
}
on_exit stop_games
games() { if [[ -f $WORK/game-runs ]]; then wc -l <"$WORK/game-runs"; else echo 0; fi; }
games_are() { test "$(games)" = "$1"; }
splashes() { xdotool search --onlyvisible --name '^Letterkwast$' 2>/dev/null | wc -l; }

# Another start, not waited for: its process id in LATER.
LATER=
start_later() {
    (cd "$WORK" && exec "$BIN/Letterkwast" >>"$WORK/later.out" 2>&1) &
    LATER=$!
    on_exit "kill $LATER 2>/dev/null"
}
later_ended() { ! kill -0 "$LATER" 2>/dev/null; }
# Whether the later start ended by itself, with status 0.
later_gave_way() { wait_for "$START_BOUND" later_ended && wait "$LATER"; }

require "the first launcher starts" start_program "$BIN/Letterkwast" -
sleep 1.5
start_later
check "a second start 1.5 s later ends by itself" later_gave_way
require "a splash shows" wait_for "$START_BOUND" window_exists '^Letterkwast$'
check "the game started" wait_for 20 games_are 1
sleep 1 # what must not happen can only be looked for a while
check "one game, not two" games_are 1
check "one splash, not two" test "$(splashes)" = 1
check "the first launcher still runs" kill -0 "$APP_PID"

# Covered by another window, the splash comes to the front at the next start.
"$BIN/ltkw_backdrop" >/dev/null &
backdrop=$!
on_exit "kill $backdrop 2>/dev/null; wait $backdrop 2>/dev/null"
first=$(window_id '^Letterkwast$')
require "the covering window shows" wait_for "$START_BOUND" window_exists '^backdrop$'
body() { pixel $((442 + 70)) $((360 + 130)); } # the figure's body, with the splash centred
covered() { test "$(body)" = 4a7a9c; }
require "the splash is covered" wait_for 20 covered
start_later
check "another start ends by itself" later_gave_way
# The first launcher's own splash, not one that a second launcher showed.
in_front() { test "$(body)" = 3264dc && test "$(xdotool search --onlyvisible --name '^Letterkwast$')" = "$first"; }
check "and brought the splash to the front" wait_for 20 in_front
check "still one game" games_are 1
check "still one splash" test "$(splashes)" = 1

# Killed outright, the launcher cleans up nothing: the next start is the first all the same.
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=
require "the killed splash is gone" wait_for 20 window_gone '^Letterkwast$'
require "a start after that shows the splash" start_program "$BIN/Letterkwast" '^Letterkwast$'
check "and starts the game" wait_for 20 games_are 2
check "the later starts printed nothing" test ! -s "$WORK/later.out"

# A launcher that hangs (stopped here): the next start says so and ends, and starts no game.
kill -STOP "$APP_PID"
on_exit "kill -CONT $APP_PID 2>/dev/null"
began=$SECONDS
start_later
check "a start beside a hung launcher ends by itself" wait_for 20 later_ended
check "within 15 s" test $((SECONDS - began)) -le 15
wait "$LATER"
check "with a failure status" test $? != 0
check "saying that Letterkwast runs but does not answer, and which process" \
    grep -qx "Letterkwast is already running but does not answer (process $APP_PID)" "$WORK/later.out"
check "and no second game" games_are 2
kill -CONT "$APP_PID"
e2e_finish
