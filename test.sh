#!/usr/bin/env bash
# Sets up this machine (missing packages, build), checks the C++ files' format and the shell
# scripts (shellcheck), and runs every test: the normal build's tests (unit, widget, end-to-end
# with Xvfb and a private CUPS), the unit, widget and print tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the core tests with the portable vector code, and each fuzz target
# over its corpus.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ltkw_install "${LTKW_TEST_PACKAGES[@]}"
ltkw_build

# Qt's runtime folder for every test, removed when the tests end however they end; each
# end-to-end script stops what it started and removes what it made itself.
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

echo "== format"
scripts/check-format.sh

echo "== shell scripts"
scripts/check-scripts.sh

echo "== tests"
(cd build && ctest --output-on-failure --timeout 600 -j "$(nproc)")

echo "== unit, widget and print tests under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR=build-asan CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DLTKW_SANITIZE=ON -DLTKW_BENCH=OFF" ltkw_build
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
(cd build-asan && ctest --output-on-failure --timeout 600 -j "$(nproc)" -E '^e2e_')

echo "== core tests with the portable vector code (no SSE2), as machines without SSE2 run it"
BUILD_DIR=build-portable BUILD_TARGETS=core_tests \
    CMAKE_ARGS="-DLTKW_PORTABLE_VECTORS=ON -DLTKW_BENCH=OFF" ltkw_build
build-portable/bin/core_tests

echo "== fuzz targets"
BUILD_DIR=build-fuzz CMAKE_ARGS="-DLTKW_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++" ltkw_build
(cd build-fuzz && ctest --output-on-failure --timeout 600 -R '^fuzz_')
