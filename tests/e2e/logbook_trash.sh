#!/usr/bin/env bash
# A log on a second file system, deleted with Ja, lands in the home trash byte for byte with its
# trash info. The working folder is the top of a tmpfs that only root may write, as a stick or a
# games partition is to a pupil, so by the freedesktop rules it has no trash the user may make;
# the viewer runs as that user (nobody), since root could make one there.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || skip "needs root to mount a tmpfs and to run the viewer as another user"
pupil=65534
mount -t tmpfs -o mode=0755,size=16m ltkw-e2e "$WORK" || skip "cannot mount a tmpfs here"
on_exit "umount -l '$WORK'"
chmod 0755 "$SCRATCH"
mkdir -p "$WORK/Logboek" "$SCRATCH/run"
chmod 0700 "$SCRATCH/run"
log="$WORK/Logboek/week 3.log"
printf 'Speler: Noor\r\nWoord: caf\xe9, goed\r\n\r\n' > "$log"
cp "$log" "$SCRATCH/expected"
chown -R "$pupil" "$WORK/Logboek" "$HOME" "$SCRATCH/run"
trash=$HOME/.local/share/Trash
stage_programs || exit 1 # where the pupil can reach them
cat > "$SCRATCH/as-pupil" <<EOF
#!/bin/sh
exec setpriv --reuid=$pupil --regid=$pupil --clear-groups "$SCRATCH/stage/programs/bin/LTKW_LOG"
EOF
chmod 0755 "$SCRATCH/as-pupil"

start_program XDG_RUNTIME_DIR="$SCRATCH/run" "$SCRATCH/as-pupil" 'Letterkwast Kiem - Logboek' ||
    { echo "the viewer did not show as the pupil; it printed:" >&2; cat "$OUT" >&2; exit 1; }
# GIO and what it pulls in are loaded at the first delete, not at every start.
gio_mapped() { grep -q '/libgio-2\.0\.so' "/proc/$APP_PID/maps"; }
check "the viewer starts without GIO" bash -c "! grep -q '/libgio-2\.0\.so' /proc/$APP_PID/maps"
click_at "$LIST_X" "$LIST_Y"
wait_for 20 content_view_shown
click_at "$VERWIJDEREN_X" "$BUTTONS_Y"
check "verwijderen asks" wait_for 20 window_exists '^Verwijderen van gegevens$'
focus_window '^Verwijderen van gegevens$' alt+y
check "Ja: the log is gone from the second file system" wait_for 20 test ! -e "$log"
check "and in the home trash, byte for byte" cmp "$SCRATCH/expected" "$trash/files/week 3.log"
# The whole info file: its absolute path percent-encoded, and the local time of the deletion.
trash_info_ok() {
    local text expected
    text=$(cat "$trash/info/week 3.log.trashinfo" && printf '|')
    expected='^\[Trash Info\]'$'\n''Path='"${WORK// /%20}"'/Logboek/week%203\.log'$'\n'
    expected+='DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}'$'\n''\|$'
    [[ $text =~ $expected ]] || { printf 'trash info:\n%s\n' "$text" >&2; return 1; }
}
check "with its trash info" trash_info_ok
check "GIO is loaded once the viewer deletes" gio_mapped
check "nothing made on the second file system" test "$(ls -A "$WORK")" == Logboek
check "no report" window_gone '^LTKW_LOG$'
check "the viewer runs on" kill -0 "$APP_PID"
e2e_finish
