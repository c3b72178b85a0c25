#!/usr/bin/env bash
# Faults injected into the running viewer with strace, and kills during a delete: after each,
# byte for byte, the log is intact or whole in the trash with its info, a saved-over file old or
# new and never half, and nothing that looks like a trashed log and is not.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || skip "needs root to mount a second file system"
command -v strace >/dev/null || skip "no strace"
strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:error=EIO true 2>/dev/null ||
    skip "strace cannot inject faults here"
logs=$WORK/Logboek
trash=$HOME/.local/share/Trash
mkdir -p "$logs"
printf 'Speler: Noor\r\nWoord: kwast\r\n' >"$logs/a.log"
printf 'oude kopie\r\n' >"$logs/kopie.log"
cp "$logs/kopie.log" "$SCRATCH/kopie-before"

# A program that runs COMMAND, for start_program, which starts one program by its path.
runs=0
program_running() { # program_running COMMAND...: prints the program's path
    runs=$((runs + 1))
    printf '#!/usr/bin/env bash\nexec %s\n' "$(printf '%q ' "$@")" >"$SCRATCH/run-$runs"
    chmod +x "$SCRATCH/run-$runs"
    echo "$SCRATCH/run-$runs"
}
viewer_pid() { pgrep -P "$APP_PID" | head -n1; } # the viewer, strace's child
# Ends the viewer under strace, and strace with it.
end_traced() {
    local viewer
    viewer=$(viewer_pid)
    [[ -n $viewer ]] && kill "$viewer" 2>/dev/null
    end_program
}
# Under strace the viewer dies with strace, however the test ends.
traced=(setpriv --pdeathsig KILL "$BIN/LTKW_LOG")
# The question whether to replace a file bears the dialog's title: it is the other window.
question_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) != "$dialog" ]] && window_focused '^Opnieuw opslaan$'; }
question_open() { [[ $(xdotool search --onlyvisible --name '^Opnieuw opslaan$' | wc -l) == 2 ]]; }

# Saving over kopie.log with each call failing in turn: the message names the reason, and
# kopie.log keeps its old bytes with nothing left beside it.
for fault in "fdatasync:EIO:Stream write error (Input/output error)" \
    "fdatasync:ENOSPC:Stream write error (No space left on device)" \
    "rename:EIO:Cannot create file $logs/kopie.log (Input/output error)"; do
    IFS=: read -r call error message <<<"$fault"
    calls=$call
    [[ $call == rename ]] && calls=rename,renameat,renameat2
    echo "== $calls fails with $error"
    require "the viewer starts under strace" start_program "$(program_running strace -f -qq \
        -o /dev/null -e trace="$calls" -e inject="$calls:error=$error" "${traced[@]}")" \
        'Letterkwast Kiem - Logboek'
    click_at "$LIST_X" "$LIST_Y" # a.log
    require "a.log opens" wait_for 20 content_view_shown
    click_at "$OPSLAAN_X" "$BUTTONS_Y"
    require "the save dialog opens" wait_for 20 window_focused '^Opnieuw opslaan$'
    dialog=$(xdotool getwindowfocus)
    xdotool key ctrl+a
    xdotool type --delay 10 "$logs/kopie.log"
    xdotool key Return
    require "replacing kopie.log asks" wait_for 20 question_open
    wait_for 20 question_focused
    xdotool key y
    text=$(error_text)
    check "the failed save says: $message" test "$text" = "$message"
    check "kopie.log keeps its old bytes" cmp "$logs/kopie.log" "$SCRATCH/kopie-before"
    check "nothing is left beside it" test "$(find "$logs" -name '.ltkw-*' | wc -l)" = 0
    check "the viewer runs on" viewer_alive
    end_traced
done

# A log on a second file system, copied into the home trash slowly (each written MiB delayed),
# so that a kill lands in the middle of the copy.
mount -t tmpfs -o mode=0755,size=160m ltkw-e2e "$WORK" || skip "cannot mount a tmpfs here"
on_exit "umount -l '$WORK'"
mkdir -p "$logs"
head -c $((60 << 20)) /dev/urandom | base64 -w 76 | sed 's/$/\r/' >"$logs/groot.log"
cp "$logs/groot.log" "$SCRATCH/groot-before"
slow=(strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:delay_exit=40000)
copy_size() { stat -c %s "$trash"/.ltkw-*.copy 2>/dev/null | head -n1; }
copy_past() { # copy_past BYTES: the copy under way holds that many bytes at least
    local size
    size=$(copy_size)
    [[ -n $size && $size -ge $1 ]]
}
delete_shown_log() {
    click_at "$LIST_X" "$LIST_Y"
    wait_for 30 content_view_shown || return 1
    click_at "$VERWIJDEREN_X" "$BUTTONS_Y"
    wait_for 20 window_exists '^Verwijderen van gegevens$' || return 1
    focus_window '^Verwijderen van gegevens$' alt+y
}
# The trash holds only whole entries, each with its info, and nothing of a job.
trash_whole() {
    local info entry
    [[ -z $(find "$trash" -maxdepth 1 -name '.ltkw-*') ]] || return 1
    for info in "$trash"/info/*.trashinfo; do
        [[ -e $info ]] || continue
        entry=$trash/files/$(basename "$info" .trashinfo)
        [[ -e $entry ]] || return 1
        cmp -s "$entry" "$SCRATCH/groot-before" || return 1
    done
}
for past in 0 $((20 << 20)) $((50 << 20)); do
    echo "== killed once the copy is past $past bytes"
    require "the viewer starts" start_program "$(program_running "${slow[@]}" "${traced[@]}")" \
        'Letterkwast Kiem - Logboek'
    require "the delete starts" delete_shown_log
    require "the copy comes past $past bytes" wait_for 60 copy_past "$past"
    kill -9 "$(viewer_pid)"
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    check "the log is intact" cmp "$logs/groot.log" "$SCRATCH/groot-before"
    check "nothing partial in files/" test -z "$(ls -A "$trash/files")"
    require "the kill left a copy that no file manager shows" \
        test -n "$(find "$trash" -maxdepth 1 -name '.ltkw-*.copy')"
    require "the viewer starts again" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
    check "its start clears what the killed delete left" wait_for 20 trash_whole
    check "and the info file without its file" test -z "$(ls -A "$trash/info")"
    end_program
done

# Annuleren whose clean-up fails: the user is told what is left, and where.
require "the viewer starts with unlinkat failing" start_program "$(program_running strace -f -qq \
    -o /dev/null -e trace=pwrite64,unlinkat -e inject=pwrite64:delay_exit=40000 \
    -e inject=unlinkat:error=EIO "${traced[@]}")" 'Letterkwast Kiem - Logboek'
require "the delete starts" delete_shown_log
require "the copy is under way" wait_for 60 copy_past $((10 << 20))
progress_shown() { [[ $(xdotool search --onlyvisible --name '^Verwijderen van gegevens' | wc -l) -ge 1 ]]; }
require "the progress window shows" wait_for 20 progress_shown
focus_window '^Verwijderen van gegevens' Escape
text=$(error_text)
check "the failed clean-up is said, with what is left" \
    grep -q "kon niet worden opgeruimd: $trash/.ltkw-.*\.copy (Input/output error)" <<<"$text"
check "the log is intact" cmp "$logs/groot.log" "$SCRATCH/groot-before"
check "nothing partial in files/" test -z "$(ls -A "$trash/files")"
end_traced
require "the viewer starts again" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
check "its start clears what was left" wait_for 20 trash_whole
check "no info file is left without its file" test -z "$(ls -A "$trash/info")"
end_program

# And a delete that runs to its end puts the log whole into the trash.
require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
require "the delete starts" delete_shown_log
check "the log goes" wait_for 60 test ! -e "$logs/groot.log"
check "whole in the trash with its info" bash -c "cmp '$trash/files/groot.log' '$SCRATCH/groot-before' &&
    test -f '$trash/info/groot.log.trashinfo'"
check "nothing of the job is left" test -z "$(find "$trash" -maxdepth 1 -name '.ltkw-*')"
e2e_finish
