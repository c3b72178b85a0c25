#!/usr/bin/env bash
# A home on a full disk (a 1 MB tmpfs) and a 3 MB log on another file system (a tmpfs, which
# has no trash of its own): no trash can take the log. After Ja the viewer says why and asks
# again, No by default: Enter leaves the log byte for byte and nothing in the trash; a second
# Ja deletes it for good. (The question's words are read in the widget tests: a plain message
# box gives its text to no clipboard here.)
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || skip "needs root to mount tmpfs file systems"
data=$HOME/.local/share
mkdir -p "$data"
mount -t tmpfs -o size=1m ltkw-e2e-home "$data" || skip "cannot mount a tmpfs here"
on_exit "umount -l '$data'"
mount -t tmpfs -o mode=0755,size=16m ltkw-e2e "$WORK" || skip "cannot mount a tmpfs here"
on_exit "umount -l '$WORK'"
mkdir -p "$WORK/Logboek"
log=$WORK/Logboek/groot.log
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "Speler %d: oefening %d, goed\r\n", i % 40, i }' |
    head -c 3145728 >"$log"
cp "$log" "$SCRATCH/expected"
trash=$data/Trash

start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek' ||
    { echo "the viewer did not show; it printed:" >&2; cat "$OUT" >&2; exit 1; }
question='^Verwijderen van gegevens$'
# Answers the question with KEYS, and waits until it has gone or another has taken its place.
answer() { # answer KEYS...
    local id
    id=$(window_id "$question")
    focus_window "$question" "$@"
    wait_for 20 window_other_than "$id"
}
window_other_than() { [[ $(window_id "$question") != "$1" ]]; }
empty_or_absent() { [[ ! -d $1 || -z $(ls -A "$1") ]]; }

click_at "$LIST_X" "$LIST_Y"
wait_for 20 content_view_shown
click_at "$VERWIJDEREN_X" "$BUTTONS_Y"
require "verwijderen asks" wait_for 20 window_exists "$question"
answer alt+y
require "Ja: asked again" wait_for 20 window_exists "$question"
answer Return
check "Enter (Nee): no question left" window_gone "$question"
check "the log byte for byte" cmp "$SCRATCH/expected" "$log"
check "nothing in the trash" empty_or_absent "$trash/files"
check "no info in the trash" empty_or_absent "$trash/info"

click_at "$VERWIJDEREN_X" "$BUTTONS_Y"
require "verwijderen asks again" wait_for 20 window_exists "$question"
answer alt+y
require "and once more" wait_for 20 window_exists "$question"
answer alt+y
check "Ja twice: the log is gone" wait_for 20 test ! -e "$log"
check "not in the trash" empty_or_absent "$trash/files"
check "no report" window_gone '^LTKW_LOG$'
check "the viewer runs on" kill -0 "$APP_PID"
e2e_finish
