#!/usr/bin/env bash
# Prints every benchmark's figures (an existing build; scripts/build.sh makes one):
#   scripts/bench.sh [profile.tavro]
# the trajectory build and export (profile_benchmark; with a .tavro file it builds that
# profile and writes its export beside it), the link round trip and streaming rate with
# the 5 ms worker's tick period (tests/bench/link_benchmark.sh), the viewer media's load
# and draw times (media_benchmark), and, inside the network
# test bed, discovery and the editor's start-up and streaming pace. Needs root for the
# namespaces.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export TAVRO_BUILD=${TAVRO_BUILD:-$root/build}

echo "== trajectory build and export"
(
  . "$root/scripts/testbed.sh"
  trap testbed_stop EXIT
  testbed_start "$TAVRO_BUILD/win/wineprefix"
  args=()
  [ $# -gt 0 ] && args=("$(winepath -w "$(realpath "$1")")")
  "$root/scripts/wine-run" "$TAVRO_BUILD/win/bin/profile_benchmark.exe" "${args[@]}" | tr -d '\r'
)
echo "== viewer media"
(
  . "$root/scripts/testbed.sh"
  trap testbed_stop EXIT
  testbed_start "$TAVRO_BUILD/win/wineprefix"
  "$root/scripts/wine-run" "$TAVRO_BUILD/win/bin/mesh-tests/media_benchmark.exe" | tr -d '\r'
)
echo "== link and worker thread"
"$root/tests/bench/link_benchmark.sh" "$TAVRO_BUILD"
echo "== discovery and editor (network test bed)"
"$root/scripts/netns-test.sh" '*benchmark*'
