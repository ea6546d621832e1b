#!/usr/bin/env bash
# Prints the viewer's figures (viewer_benchmark.cpp): start to first frame presented,
# frames per second at the start-up size not connected and connected to a simulated
# VXC-B controller on a loopback address, and the poll's share of a frame.
#   viewer/bench/viewer_benchmark.sh [build-dir]     (default: build; needs host and win)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
address=127.0.74.2

. "$root/scripts/testbed.sh"
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  testbed_stop
  rm -rf "$work"
}
trap cleanup EXIT
testbed_start "$build/win/wineprefix"
wine regsvr32 /s "$(winepath -w "$build/win/bin/VXCLink.dll")" </dev/null >/dev/null 2>&1

"$build/host/bin/tavro-simulator" --model B --bind "$address" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^tavro-simulator: VXC' "$work/sim.out" && break; sleep 0.05; done

bench="$build/win/bin/viewer_benchmark.exe"
"$root/scripts/wine-run" "$bench" start "$(winepath -w "$build/win/bin/TavroViewer.exe")" 5 | tr -d '\r'
"$root/scripts/wine-run" "$bench" frames "$address" 3 | tr -d '\r'
