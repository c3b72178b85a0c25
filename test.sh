#!/usr/bin/env bash
# Sets up this machine (missing packages, build) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
cd build
ctest --output-on-failure --timeout 600 -j "$(nproc)"
