#!/usr/bin/env bash
# On a system without libcups, printing says that there is no printer and the viewer goes on:
# Qt's print support finds none, and the viewer, which loads libcups at the first print, copes
# with its absence. libcups is hidden from the viewer alone, in a mount namespace of its own.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || skip "needs root to hide libcups in a mount namespace"
# The copy the viewer would load: in the folder of its own C library (not another architecture's).
libcups=$(dirname "$(ldd "$BIN/LTKW_LOG" | awk '$1 == "libc.so.6" { print $3 }')")/libcups.so.2
[[ -e $libcups ]] || skip "libcups is not installed: nothing to hide"
unshare --mount --propagation private true 2>/dev/null || skip "cannot make a mount namespace here"
cat > "$WORK/without-cups" <<EOF
#!/bin/sh
exec unshare --mount --propagation private sh -c 'mount --bind /dev/null "\$1" && exec "\$2"' \
    - "$libcups" "$BIN/LTKW_LOG"
EOF
chmod +x "$WORK/without-cups"
mkdir -p "$WORK/Logboek"
printf 'iets\n' > "$WORK/Logboek/a.log"
require "the viewer starts" start_program "$WORK/without-cups" 'Letterkwast Kiem - Logboek'
click_at $LIST_X $LIST_Y
wait_for 20 content_view_shown
click_at $AFDRUKKEN_X $BUTTONS_Y
check "an error report says there is no printer" \
    test "$(error_text)" == "There is no default printer currently selected."
check "the viewer still runs" kill -0 "$APP_PID"
check "and has no libcups loaded" bash -c "! grep -q '/libcups\.so' /proc/$APP_PID/maps"
e2e_finish
