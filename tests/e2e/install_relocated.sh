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
check "LTKW_LOG needs the C library only (the C++ library costs a start milliseconds)" \
    bash -c "[[ \$(readelf -d '$WORK/moved/bin/LTKW_LOG' | grep -c NEEDED) == 1 ]] &&
             readelf -d '$WORK/moved/bin/LTKW_LOG' | grep -q 'NEEDED.*libc[.]so'"
require "the viewer starts" start_program "$WORK/moved/bin/LTKW_LOG" '^Letterkwast Kiem - Logboek$'
# What LTKW_LOG hands the viewer, seen by a program in the viewer's place that writes down its
# arguments and environment: the arguments, and the user's own C library settings as they are.
mkdir -p "$WORK/seen/bin" "$WORK/seen/lib/helpers/letterkwast"
cp "$WORK/moved/bin/LTKW_LOG" "$WORK/seen/bin/"
# shellcheck disable=SC2016 # $0 and $@ are the stand-in's own
printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$@" > "%s"\nenv >> "%s"\n' "$WORK/seen.txt" "$WORK/seen.txt" \
    >"$WORK/seen/lib/helpers/letterkwast/ltkw-log-viewer"
chmod +x "$WORK/seen/lib/helpers/letterkwast/ltkw-log-viewer"
check "LTKW_LOG hands over its arguments" bash -c \
    "GLIBC_TUNABLES=glibc.malloc.tcache_count=5 '$WORK/seen/bin/LTKW_LOG' 'een log' -x &&
     sed -n 2,3p '$WORK/seen.txt' | tr '\\n' '|' | grep -qx 'een log|-x|'"
check "and the user's own C library settings as they are" \
    grep -qx 'GLIBC_TUNABLES=glibc.malloc.tcache_count=5' "$WORK/seen.txt"
check "and asks for no C library settings of its own" bash -c \
    "env -u GLIBC_TUNABLES '$WORK/seen/bin/LTKW_LOG' && ! grep -q '^GLIBC_TUNABLES=' '$WORK/seen.txt'"
check "the moved LTKW_LOG starts the viewer" window_exists '^Letterkwast Kiem - Logboek$'
check "which runs as ltkw-log-viewer" bash -c "[[ \$(ps -o comm= -p $APP_PID) == ltkw-log-viewe* ]]"
e2e_finish
