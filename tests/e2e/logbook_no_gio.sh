#!/usr/bin/env bash
# On a system without GIO, a deleted log still goes into the home trash, with its trash info:
# the viewer, which loads GIO at the first delete, files it by its own code. GIO is hidden from
# the viewer alone, in a mount namespace of its own.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
write_viewer_without libgio-2.0.so.0
mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\nwoord: kwast\r\n' > "$WORK/Logboek/sanne.log"
cp "$WORK/Logboek/sanne.log" "$SCRATCH/expected"
trash=$HOME/.local/share/Trash
require "the viewer starts" start_program "$WORK/viewer-without" 'Letterkwast Kiem - Logboek'
click_at "$LIST_X" "$LIST_Y"
wait_for 20 content_view_shown
click_at "$VERWIJDEREN_X" "$BUTTONS_Y"
check "verwijderen asks" wait_for 20 window_exists '^Verwijderen van gegevens$'
focus_window '^Verwijderen van gegevens$' alt+y
check "Ja: the log is gone" wait_for 20 test ! -e "$WORK/Logboek/sanne.log"
check "and in the home trash, byte for byte" cmp "$SCRATCH/expected" "$trash/files/sanne.log"
check "with its trash info" grep -qx "Path=$WORK/Logboek/sanne.log" "$trash/info/sanne.log.trashinfo"
check "no report" window_gone '^LTKW_LOG$'
check "the viewer runs on, without GIO" bash -c \
    "kill -0 $APP_PID && ! grep -q '/libgio-2\.0\.so' /proc/$APP_PID/maps"
e2e_finish
