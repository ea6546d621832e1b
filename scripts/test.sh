#!/usr/bin/env bash
# Builds everything and runs every test: native tests and fuzzers, the Wine tests
# on a private display and prefix, and the network tests inside namespaces of
# their own (scripts/netns-test.sh). Exit code 0 only when all passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRO_BUILD:-$root/build}
jobs=${TAVRO_JOBS:-$(nproc)}
export TAVRO_BUILD=$build

"$root/scripts/build.sh"

status=0
echo "== native tests"
ctest --test-dir "$build/host" --output-on-failure -j "$jobs" -LE netns || status=1

echo "== Windows tests under Wine"
. "$root/scripts/testbed.sh"
trap testbed_stop EXIT
testbed_start "$build/win/wineprefix"
wine regsvr32 /s "$(winepath -w "$build/win/bin/VXCLink.dll" 2>/dev/null)" </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$build/win" --output-on-failure -j "$jobs" -LE netns || status=1
testbed_stop
trap - EXIT

if [ -x "$root/scripts/netns-test.sh" ]; then
  echo "== network tests in namespaces"
  "$root/scripts/netns-test.sh" || status=1
fi

exit $status
