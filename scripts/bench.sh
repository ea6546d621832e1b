#!/usr/bin/env bash
# Prints every benchmark's figures (an existing build; scripts/build.sh makes one):
#   scripts/bench.sh [profile.tavro]
# the trajectory build and export (profile_benchmark; with a .tavro file it builds that
# profile and writes its export beside it), the viewer framework on Wine's real
# Direct3D 9 (adapter enumeration and settings matching, the media's load and draw
# times, the control panel's drawing, a device change and a full-screen round trip), the
# viewer's start-up, frame rate and controller poll (viewer/bench/viewer_benchmark.sh), the
# link round trip and streaming rate with the 5 ms worker's tick period
# (tests/bench/link_benchmark.sh), and, inside the network test bed, discovery and the
# editor's start-up and streaming pace. Needs root for the namespaces.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export TAVRO_BUILD=${TAVRO_BUILD:-$root/build}

# The Windows benchmarks share one private display and Wine prefix.
(
  . "$root/scripts/testbed.sh"
  trap testbed_stop EXIT
  testbed_start "$TAVRO_BUILD/win/wineprefix"
  echo "== trajectory build and export"
  args=()
  [ $# -gt 0 ] && args=("$(winepath -w "$(realpath "$1")")")
  "$root/scripts/wine-run" "$TAVRO_BUILD/win/bin/profile_benchmark.exe" "${args[@]}" | tr -d '\r'
  echo "== viewer framework on Wine's Direct3D 9: enumeration and matching, media, panel, device changes"
  for bench in enumeration_benchmark mesh-tests/media_benchmark panel_benchmark window_device_benchmark; do
    "$root/scripts/wine-run" "$TAVRO_BUILD/win/bin/$bench.exe" | tr -d '\r'
  done
)
echo "== the viewer: start-up, frames per second, the controller poll"
"$root/viewer/bench/viewer_benchmark.sh" "$TAVRO_BUILD"
echo "== link and worker thread"
"$root/tests/bench/link_benchmark.sh" "$TAVRO_BUILD"
echo "== discovery and editor (network test bed)"
"$root/scripts/netns-test.sh" '*benchmark*'
