#!/usr/bin/env bash
# Prints the viewer's figures (viewer_benchmark.cpp): start to first frame presented,
# frames per second at the start-up size not connected and connected to a simulated
# VXC-B controller on a loopback address (beside tests/e2e/with_simulator.sh, under the
# loopback lock), and the poll's share of a frame. Fails, saying so, when regsvr32 or
# the simulator fails.
#   viewer/bench/viewer_benchmark.sh [build-dir]     (default: build; needs host and win)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
address=127.0.74.2
bench=$build/win/bin/viewer_benchmark.exe

. "$root/scripts/testbed.sh"
testbed_start_link_bench "$build"

"$root/scripts/wine-run" "$bench" start "$(winepath -w "$build/win/bin/TavroViewer.exe")" 5 |
  tr -d '\r'
testbed_with_simulator "$build" --model B --bind "$address" -- "$bench" frames "$address" 3
