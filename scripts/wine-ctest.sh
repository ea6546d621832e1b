#!/usr/bin/env bash
# Runs ctest on a Windows build under Wine, on a private display and prefix:
#   scripts/wine-ctest.sh <build-dir>/win [ctest arguments...]
# e.g. scripts/wine-ctest.sh build/win -R profile --output-on-failure
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "$1" && pwd); shift
. "$root/scripts/testbed.sh"
trap testbed_stop EXIT
testbed_start "$win/wineprefix"
if [ -f "$win/bin/VXCLink.dll" ]; then
  wine regsvr32 /s "$(winepath -w "$win/bin/VXCLink.dll")" </dev/null >/dev/null 2>&1 || true
fi
ctest --test-dir "$win" "$@"
