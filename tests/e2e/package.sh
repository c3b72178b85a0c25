#!/usr/bin/env bash
# The programs as a family installs them: the menu entries and the metainfo validate, the
# Debian package builds and lintian finds no error in it, and the viewer installed from it
# starts in a folder with a log folder and opens a log.
source "$(dirname "$0")/lib.sh"

for entry in "$BUILD_DIR"/dist/*.desktop; do
    check "$(basename "$entry") validates" desktop-file-validate "$entry"
done
check "the metainfo validates" appstreamcli validate --no-net \
    "$SOURCE_DIR/dist/nl.letterkwast.Letterkwast.metainfo.xml"

out="$WORK/package"
mkdir -p "$out"
check "the package builds" bash -c "cd '$out' && cpack --config '$BUILD_DIR/CPackConfig.cmake' -G DEB -B '$out' >cpack.log 2>&1"
deb=$(ls "$out"/letterkwast_*.deb 2>/dev/null | head -n1)
echo "package contents:"
dpkg-deb -c "$deb" | awk '{print "  " $6}'
lint=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root')
echo "lintian:"
echo "$lint" | sed 's/^/  /'
check "lintian reports no error" bash -c "! grep -q '^E:' <<<\"\$1\"" _ "$lint"
check "the package holds both programs, both menu entries and the icons" bash -c \
    "dpkg-deb -c '$deb' | grep -q './usr/bin/LTKW_LOG$' && dpkg-deb -c '$deb' | grep -q './usr/bin/Letterkwast$' &&
     [[ \$(dpkg-deb -c '$deb' | grep -c 'usr/share/applications/.*\.desktop$') == 2 ]] &&
     dpkg-deb -c '$deb' | grep -q 'icons/hicolor/256x256/apps/letterkwast-logboek.png$'"

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\n' > "$WORK/Logboek/sanne.log"
start_program "$root/usr/bin/LTKW_LOG" 'Letterkwast Kiem - Logboek'
check "the installed viewer shows its window" window_exists 'Letterkwast Kiem - Logboek'
sleep 0.5
click_at $LIST_X $LIST_Y # the first name in the list
content() { [[ $((16#$(pixel $TERUG_X $TERUG_Y | cut -c5-6))) -lt 100 ]]; }
check "and opens the log from its list" wait_for 5 content
e2e_finish
