#!/usr/bin/env bash
# The install is relocatable: a build for another prefix, with its helper programs in another
# libexec folder, installed through DESTDIR and then moved elsewhere, still starts the viewer
# from its bin/LTKW_LOG.
source "$(dirname "$0")/lib.sh"

build=$BUILD_DIR/relocated
quietly() { "$@" >>"$WORK/relocated.log" 2>&1 || { tail -n 30 "$WORK/relocated.log"; return 1; }; }
check "a build for /opt/lk with lib/helpers as its libexec configures" quietly \
    cmake -S "$SOURCE_DIR" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INSTALL_PREFIX=/opt/lk -DCMAKE_INSTALL_LIBEXECDIR=lib/helpers \
    -DLTKW_TESTS=OFF -DLTKW_BENCH=OFF
check "and builds" quietly cmake --build "$build" -j "$(nproc)"
check "and installs through DESTDIR" quietly env DESTDIR="$WORK/stage" cmake --install "$build"
check "the viewer lies in lib/helpers/letterkwast under a name of its own" \
    test -x "$WORK/stage/opt/lk/lib/helpers/letterkwast/ltkw-log-viewer"

# Moved: nothing may still point at the place it was installed to.
mv "$WORK/stage/opt/lk" "$WORK/moved"
rm -rf "$WORK/stage"
mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\n' >"$WORK/Logboek/sanne.log"
require "the viewer starts" start_program "$WORK/moved/bin/LTKW_LOG" '^Letterkwast Kiem - Logboek$'
check "the moved LTKW_LOG starts the viewer" window_exists '^Letterkwast Kiem - Logboek$'
check "which runs as ltkw-log-viewer" bash -c "[[ \$(ps -o comm= -p $APP_PID) == ltkw-log-viewe* ]]"
e2e_finish
