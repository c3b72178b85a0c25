#!/usr/bin/env bash
# On a system without libcups, printing says that there is no printer and the viewer goes on:
# Qt's print support finds none, and the viewer, which loads libcups at the first print, copes
# with its absence. libcups is hidden from the viewer alone, in a mount namespace of its own.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
write_viewer_without libcups.so.2
mkdir -p "$WORK/Logboek"
printf 'iets\n' > "$WORK/Logboek/a.log"
require "the viewer starts" start_program "$WORK/viewer-without" 'Letterkwast Kiem - Logboek'
click_at $LIST_X $LIST_Y
wait_for 20 content_view_shown
click_at $AFDRUKKEN_X $BUTTONS_Y
check "an error report says there is no printer" \
    test "$(error_text)" == "There is no default printer currently selected."
check "the viewer still runs" kill -0 "$APP_PID"
check "and has no libcups loaded" bash -c "! grep -q '/libcups\.so' /proc/$APP_PID/maps"
e2e_finish
