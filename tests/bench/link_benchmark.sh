#!/usr/bin/env bash
# Prints the link's figures: the round trip of one call through VXCLink.dll to the
# simulator, and points per second to an always-ready simulator; then the 5 ms
# worker's tick period (thread_benchmark), when built.
#   tests/bench/link_benchmark.sh [build-dir]     (default: build; needs host and win)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
address=127.0.74.1

. "$root/scripts/testbed.sh"
work=$(mktemp -d)
cleanup() {
  testbed_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
testbed_lock_loopback
testbed_start "$build/win/wineprefix"
testbed_regsvr "$build/win/bin/VXCLink.dll"

bash "$root/tests/e2e/with_simulator.sh" "$build/host/bin/tavro-simulator" "$work/sim" \
  --bind "$address" --ready-ms 0 -- \
  "$root/scripts/wine-run" "$build/win/bin/link_benchmark.exe" "$address" 2000 | tr -d '\r' |
  grep -v '^with_simulator.sh: '
if [ -f "$build/win/bin/thread_benchmark.exe" ]; then
  "$root/scripts/wine-run" "$build/win/bin/thread_benchmark.exe" | tr -d '\r'
fi
