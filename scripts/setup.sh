# shellcheck shell=bash
# Sourced by run.sh, test.sh and bench/run.sh; defines, and does nothing by itself:
#   ltkw_install [PACKAGE...]  installs what this Debian 12 machine lacks of the packages that
#                              building and running need and of the ones named (test.sh names
#                              "${LTKW_TEST_PACKAGES[@]}")
#   ltkw_build                 configures and builds; BUILD_DIR (default build) and CMAKE_ARGS
#                              choose the build, BUILD_TARGETS (default all) what it builds

# What building and running the programs need (run.sh): the compiler, Qt, xxHash's header, GIO (the
# desktop's associations, the trash), libcups (asking a printer before a job), X11's SHAPE (the
# splash's outline in device pixels on a scaled screen), the test and benchmark libraries the
# build links, the fonts, and a private X server for a screenshot without a
# display.
LTKW_PACKAGES=(
    cmake ninja-build g++ pkg-config libxxhash-dev libglib2.0-dev libcups2-dev
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev libxkbcommon-dev
    libxcb1-dev libxcb-shape0-dev
    libgtest-dev libbenchmark-dev
    fonts-liberation fontconfig
    xvfb xauth xdotool imagemagick
)
# What the tests add (test.sh): a desktop session (IceWM with its task bar, gio, wmctrl), the
# clipboard, a private CUPS, PDF text, clang with libFuzzer and the sanitizers' runtime, valgrind,
# the package checks, Wayland, the formatter, the shell scripts' checker, wine with a compiler of
# Windows programs for the real game's kind, ext4 for a second file system in the trash tests and
# exFAT through FUSE for a stick's names, strace for faults injected into the running viewer,
# a screen reader's view (AT-SPI on a D-Bus session), and a dark desktop theme (qt6ct's schemes).
# shellcheck disable=SC2034 # used by the scripts that source this
LTKW_TEST_PACKAGES=(
    x11-utils xclip icewm wmctrl libglib2.0-bin
    cups-daemon cups-client cups-bsd poppler-utils
    clang libclang-rt-14-dev libfuzzer-14-dev clang-format
    valgrind hyperfine shellcheck
    dpkg-dev lintian desktop-file-utils appstream
    weston qt6-wayland
    wine gcc-mingw-w64-x86-64 e2fsprogs exfatprogs exfat-fuse strace
    dbus at-spi2-core python3-pyatspi
    qt6ct
)

ltkw_missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
    done
}

ltkw_install() {
    local missing
    missing=$(ltkw_missing_packages "${LTKW_PACKAGES[@]}" "$@")
    [[ -z $missing ]] && return 0
    echo "Installing: ${missing//$'\n'/ }"
    local sudo=()
    [[ $(id -u) != 0 ]] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    # shellcheck disable=SC2086
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing
}

ltkw_build() {
    local dir=${BUILD_DIR:-build}
    # shellcheck disable=SC2086
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}
