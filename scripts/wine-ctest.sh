#!/usr/bin/env bash
# Runs ctest on a Windows build under Wine, on a private display and prefix:
#   scripts/wine-ctest.sh <build-dir>/win [ctest arguments...]
# e.g. scripts/wine-ctest.sh build/win -R profile --output-on-failure
# Waits for another build or test run on the same build folder (the folder above
# <build-dir>/win; scripts/build.sh and test.sh take the same lock) and for any other
# run of the tests on the simulator's loopback addresses. Ctrl-C or SIGTERM stops it at
# once, also while it waits: ctest and its tests, then the display and the Wine server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "$1" && pwd); shift
. "$root/scripts/testbed.sh"
trap testbed_stop EXIT
trap 'testbed_stop_phase; exit 130' INT
trap 'testbed_stop_phase; exit 143' TERM
testbed_lock_build "$(dirname "$win")"
testbed_lock_loopback
testbed_start "$win/wineprefix"
if [ -f "$win/bin/VXCLink.dll" ]; then testbed_regsvr "$win/bin/VXCLink.dll"; fi
testbed_phase ctest --test-dir "$win" "$@"
