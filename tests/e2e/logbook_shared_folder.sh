#!/usr/bin/env bash
# The shared log folder as the package makes it (root's game folder, Logboek 1777), with two real
# accounts: a pupil plants links there to the teacher's files, and the teacher's viewer neither
# writes through them nor shows what they point to. With the kernel's own protection of links
# on and off (fs.protected_symlinks 1 and 0, put back afterwards).
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || skip "needs root to make two accounts"
command -v useradd >/dev/null || skip "no useradd"
command -v setpriv >/dev/null || skip "no setpriv"
pupil=ltkw-leerling
teacher=ltkw-juf
chmod 0755 "$SCRATCH"
for user in "$pupil" "$teacher"; do
    userdel "$user" 2>/dev/null # left by a run that was killed
    useradd -M -d "$SCRATCH/$user" -s /bin/sh "$user" || skip "cannot make the account $user"
    on_exit "userdel '$user' 2>/dev/null"
    mkdir -p "$SCRATCH/$user/run"
    chown -R "$user:" "$SCRATCH/$user"
    chmod 0700 "$SCRATCH/$user" "$SCRATCH/$user/run"
done
juf=$SCRATCH/$teacher
as() { # as USER COMMAND...: runs COMMAND as that user, with the user's groups
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups "$@"
}
as "$teacher" sh -c "printf '# van de juf\n' > '$juf/.bashrc' && mkdir -m 700 '$juf/.ssh' &&
    printf 'GEHEIME-SLEUTEL\n' > '$juf/.ssh/id_ed25519' && chmod 600 '$juf/.ssh/id_ed25519'"
cp "$juf/.bashrc" "$SCRATCH/bashrc-before"

stage_programs || exit 1 # where both users can reach them
cat >"$SCRATCH/as-teacher" <<EOF
#!/bin/sh
exec setpriv --reuid=$teacher --regid=$teacher --init-groups "$SCRATCH/stage/programs/bin/LTKW_LOG"
EOF
chmod 0755 "$SCRATCH/as-teacher"

mkdir -p "$WORK/Logboek"
chmod 1777 "$WORK/Logboek"
logs=$WORK/Logboek
as "$pupil" sh -c "printf 'touch /tmp/ltkw-gehackt\r\n' > '$logs/leerling.log' &&
    ln -s '$juf/.bashrc' '$logs/rapport.log' &&
    ln -s '$juf/.bash_aliases' '$logs/nieuw.log' &&
    ln -s '$juf/.ssh/id_ed25519' '$logs/sleutel.log'"
# The list: leerling.log, nieuw.log, rapport.log, sleutel.log, wissel.log.
row() { echo $((LIST_Y + $1 * LIST_ROW)); }

protection=$(sysctl -n fs.protected_symlinks)
on_exit "sysctl -qw fs.protected_symlinks=$protection"

list_view_shown() { ! content_view_shown; }
opened_or_refused() { window_exists '^LTKW_LOG$' || content_view_shown; }
dialog_open() { window_focused '^Opnieuw opslaan$'; }
save_as() { # save_as PATH: types PATH into the save dialog and presses Enter
    click_at "$OPSLAAN_X" "$BUTTONS_Y"
    wait_for 20 dialog_open || return 1
    xdotool key ctrl+a
    xdotool type --delay 10 "$1"
    xdotool key Return
}
# The pupil swaps a log for a link to the teacher's key and back, as fast as she can, for a
# minute at most.
swapping() {
    setpriv --reuid="$pupil" --regid="$pupil" --init-groups sh -c "
        end=\$((\$(date +%s) + 60))
        while [ \$(date +%s) -lt \$end ]; do
            ln -sfn '$juf/.ssh/id_ed25519' '$logs/wissel.tmp' && mv -Tf '$logs/wissel.tmp' '$logs/wissel.log'
            printf 'gewoon\r\n' > '$logs/wissel.tmp' && mv -Tf '$logs/wissel.tmp' '$logs/wissel.log'
        done" 2>/dev/null &
    swapper=$!
    on_exit "kill $swapper 2>/dev/null"
}

for setting in 1 0; do
    if ! sysctl -qw fs.protected_symlinks=$setting 2>/dev/null; then
        echo "note: fs.protected_symlinks cannot be set to $setting here; tried as it is"
    fi
    echo "== fs.protected_symlinks=$(sysctl -n fs.protected_symlinks)"
    require "the viewer starts as the teacher" start_program XDG_RUNTIME_DIR="$juf/run" HOME="$juf" \
        "$SCRATCH/as-teacher" 'Letterkwast Kiem - Logboek'
    click_at "$LIST_X" "$(row 0)"
    require "the pupil's log opens" wait_for 20 content_view_shown
    for name in rapport.log nieuw.log; do
        require "the save dialog takes $name" save_as "$logs/$name"
        text=$(error_text)
        check "saving as the pupil's link $name says why" \
            grep -q "Cannot create file $logs/$name (another user's file or link" <<<"$text"
        check "and the dialog stays for another name" window_exists '^Opnieuw opslaan$'
        focus_window '^Opnieuw opslaan$' Escape
        wait_for 20 window_gone '^Opnieuw opslaan$'
        check "$name is still the pupil's link" test -L "$logs/$name"
    done
    check "the teacher's .bashrc is untouched" cmp "$juf/.bashrc" "$SCRATCH/bashrc-before"
    check "no .bash_aliases was made" test ! -e "$juf/.bash_aliases"
    check "nothing left in the log folder" test "$(find "$logs" -name '.ltkw-*' | wc -l)" = 0
    check "no marker of the pupil's line" test ! -e /tmp/ltkw-gehackt

    click_at "$TERUG_X" "$TERUG_Y"
    wait_for 20 list_view_shown
    click_at "$LIST_X" "$(row 3)" # sleutel.log
    text=$(error_text)
    check "opening the pupil's link to the key says why" \
        grep -q "Cannot open file $logs/sleutel.log (a link that another user made" <<<"$text"

    # The pupil's log swapped for a link in a loop while the teacher opens it: never the key.
    swapping
    shown_key=0 shown_log=0 said_why=0
    for _ in 1 2 3 4 5 6 7 8; do
        click_at "$TERUG_X" "$TERUG_Y"
        click_at "$LIST_X" "$(row 4)" # wissel.log
        # Either the log shows, or a report says why not.
        wait_for 20 opened_or_refused
        if window_exists '^LTKW_LOG$'; then
            said_why=$((said_why + 1))
            focus_window '^LTKW_LOG$' Return
            wait_for 20 window_gone '^LTKW_LOG$'
        fi
        if content_view_shown; then
            click_at "$MEMO_X" "$MEMO_Y"
            case $(copied_by ctrl+a ctrl+c) in
            *GEHEIM*) shown_key=$((shown_key + 1)) ;;
            *gewoon*) shown_log=$((shown_log + 1)) ;;
            esac
        fi
    done
    kill "$swapper" 2>/dev/null
    wait "$swapper" 2>/dev/null
    echo "note: of 8 opens during the swaps, $shown_log showed the log, $said_why said why not"
    check "each open during the swaps showed the log or said why not" \
        test $((shown_log + said_why + shown_key)) = 8
    check "a log swapped for a link never showed the key" test "$shown_key" = 0
    check "the viewer runs on" viewer_alive
    end_program
done
e2e_finish
