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
testbed_start_link_bench "$build"

testbed_with_simulator "$build" --bind "$address" --ready-ms 0 -- \
  "$build/win/bin/link_benchmark.exe" "$address" 2000
if [ -f "$build/win/bin/thread_benchmark.exe" ]; then
  "$root/scripts/wine-run" "$build/win/bin/thread_benchmark.exe" | tr -d '\r'
fi
