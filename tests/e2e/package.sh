#!/usr/bin/env bash
# The programs as a family installs them: the menu entries and the metainfo validate, the
# Debian package builds and lintian finds no error in it, and the viewer installed from it
# starts in a folder with a log folder and opens a log. Installed with apt on a machine where no
# game was ever installed, both menu entries start their program on a desktop as its menu does;
# with a Windows game put in the game's folder, the launcher's entry starts it through wine.
source "$(dirname "$0")/lib.sh"

for entry in "$BUILD_DIR"/dist/*.desktop; do
    check "$(basename "$entry") validates" desktop-file-validate "$entry"
done
check "the metainfo validates" appstreamcli validate --no-net \
    "$SOURCE_DIR/dist/nl.letterkwast.Letterkwast.metainfo.xml"

out="$WORK/package"
mkdir -p "$out"
check "the package builds" bash -c "cd '$out' && cpack --config '$BUILD_DIR/CPackConfig.cmake' -G DEB -B '$out' >cpack.log 2>&1"
deb=$(find "$out" -maxdepth 1 -name 'letterkwast_*.deb' | head -n1)
echo "package contents:"
dpkg-deb -c "$deb" | awk '{print "  " $6}'
lint=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root')
echo "lintian:"
awk '{print "  " $0}' <<<"$lint"
check "lintian reports no error" bash -c "! grep -q '^E:' <<<\"\$1\"" _ "$lint"
check "each program has its manual page" bash -c \
    "dpkg-deb -c '$deb' | grep -q 'usr/share/man/man1/LTKW_LOG.1.gz$' &&
     dpkg-deb -c '$deb' | grep -q 'usr/share/man/man1/Letterkwast.1.gz$' &&
     ! grep -q 'no-manual-page' <<<\"\$1\"" _ "$lint"
check "the package holds both programs, both menu entries and the icons" bash -c \
    "dpkg-deb -c '$deb' | grep -q './usr/bin/LTKW_LOG$' && dpkg-deb -c '$deb' | grep -q './usr/bin/Letterkwast$' &&
     [[ \$(dpkg-deb -c '$deb' | grep -c 'usr/share/applications/.*\.desktop$') == 2 ]] &&
     dpkg-deb -c '$deb' | grep -q 'icons/hicolor/256x256/apps/letterkwast-logboek.png$'"

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\n' > "$WORK/Logboek/sanne.log"
require "the viewer starts" start_program "$root/usr/bin/LTKW_LOG" 'Letterkwast Kiem - Logboek'
check "the installed viewer shows its window" window_exists 'Letterkwast Kiem - Logboek'
click_at $LIST_X $LIST_Y # the first name in the list
check "and opens the log from its list" wait_for 20 content_view_shown
end_program

# Installing for real needs root (CI runs as root on a machine of its own).
as_root=()
[[ $(id -u) != 0 ]] && as_root=(sudo -n)
if ! "${as_root[@]}" true 2>/dev/null; then
    echo "skipped: installing the package with apt needs root"
    e2e_finish
    exit
fi
installed_before=$(dpkg-query -W -f='${Status}' letterkwast 2>/dev/null)
uninstall() {
    [[ $installed_before == *" installed" ]] ||
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove -y -qq letterkwast >/dev/null 2>&1
}
on_exit uninstall
check "the package installs with apt" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "$deb"
game=/var/games/letterkwast
check "with the game's folder and an empty log folder that every player can write" bash -c \
    "[[ -d $game && \$(stat -c %a $game/Logboek) == 1777 ]]"
check "a player who is not root can write a log there" \
    "${as_root[@]}" runuser -u nobody -- sh -c "printf 'x\r\n' > $game/Logboek/e2e-nobody.log"
"${as_root[@]}" rm -f "$game/Logboek/e2e-nobody.log"

require "the desktop session starts" start_desktop
apps=/usr/share/applications
launched_window() { # launched_window NAME_REGEX: the window's id once it shows
    timeout "$START_BOUND" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1
}
check "the log book's menu entry starts" gio launch "$apps/nl.letterkwast.Logboek.desktop"
viewer=$(launched_window '^Letterkwast Kiem - Logboek$')
check "and its window shows" test -n "$viewer"
viewer_pid=$(xdotool getwindowpid "$viewer" 2>/dev/null)
check "in the game's log folder, as its list's folder" \
    test "$(readlink "/proc/$viewer_pid/cwd")" = "$game/Logboek"
check "the launcher's menu entry starts" gio launch "$apps/nl.letterkwast.Letterkwast.desktop"
splash=$(launched_window '^Letterkwast$')
check "and its splash shows, though no game is installed" test -n "$splash"
check "named Letterkwast in the task bar" bash -c \
    "xprop -id '$splash' _NET_WM_NAME _NET_WM_VISIBLE_NAME | grep -c '= \"Letterkwast\"\$' | grep -qx 2"
splash_pid=$(xdotool getwindowpid "$splash" 2>/dev/null)
check "started in the game's folder" test "$(readlink "/proc/$splash_pid/cwd")" = "$game"
kill "$viewer_pid" "$splash_pid" 2>/dev/null

check "the package names what opening the game needs" bash -c \
    "dpkg-deb -f '$deb' Depends | grep -qw xdg-utils && dpkg-deb -f '$deb' Suggests | grep -qx wine"
if [[ -e $game/kwastgame.exe ]]; then
    echo "skipped: a kwastgame.exe is in $game already, and stays as it is"
    e2e_finish
fi
use_wine
check "a Windows game builds" build_windows_game "$WORK/kwastgame.exe"
# Run as root, the game notes how it started in its working folder, the game's folder.
on_exit "${as_root[*]} rm -f $game/kwastgame.exe $game/game-runs"
for mode in 755 644; do
    "${as_root[@]}" install -m "$mode" "$WORK/kwastgame.exe" "$game/kwastgame.exe"
    gio launch "$apps/nl.letterkwast.Letterkwast.desktop"
    splash=$(launched_window '^Letterkwast$')
    check "with the game at mode $mode in the game's folder, the splash shows" test -n "$splash"
    check "and then the game's window, through wine" \
        wait_for $GAME_WAIT window_exists '^Kwastgame$'
    kill "$(xdotool getwindowpid "$splash" 2>/dev/null)" 2>/dev/null
    stop_wine
done
# Before the package goes, so that its folder can go with it.
"${as_root[@]}" rm -f "$game/kwastgame.exe" "$game/game-runs"
e2e_finish
