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
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  testbed_stop
  rm -rf "$work"
}
trap cleanup EXIT
testbed_start "$build/win/wineprefix"
wine regsvr32 /s "$(winepath -w "$build/win/bin/VXCLink.dll")" </dev/null >/dev/null 2>&1

"$build/host/bin/tavro-simulator" --bind "$address" --ready-ms 0 >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^tavro-simulator: VXC' "$work/sim.out" && break; sleep 0.05; done

"$root/scripts/wine-run" "$build/win/bin/link_benchmark.exe" "$address" 2000 | tr -d '\r'
if [ -f "$build/win/bin/thread_benchmark.exe" ]; then
  "$root/scripts/wine-run" "$build/win/bin/thread_benchmark.exe" | tr -d '\r'
fi
