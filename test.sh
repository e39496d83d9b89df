#!/usr/bin/env bash
# Installs what is missing, builds Tovalinn and runs every test headless, with a private X
# display and a private silent sound server: once as a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer (skipped with --no-sanitizers).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
export ALSOFT_DRIVERS=null
exec scripts/with-display.sh scripts/with-audio.sh scripts/run-tests.sh "$@"
