#!/usr/bin/env bash
# Fails, naming the lines, where shellcheck finds a fault in a shell script of the repository
# (every *.sh, the two top-level scripts and CI's), with the settings of .shellcheckrc.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.sh' run.sh test.sh .ci/run)
shellcheck "${files[@]}"
