#!/usr/bin/env bash
# Builds both configurations: build/host (native tools, simulator, fuzzers and native
# tests) and build/win (the Windows programs, VXCLink.dll and the Wine tests).
#
# One build or test run per build folder at a time: a second one waits for the first
# (an hour at most, saying so); scripts/test.sh, which holds the folder's lock, passes
# it on (TAVRO_BUILD_LOCKED, scripts/testbed.sh). Each step runs as a process group of
# its own, so that Ctrl-C or SIGTERM stops the build at once; no step inherits the lock.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRO_BUILD:-$root/build}
jobs=${TAVRO_JOBS:-$(nproc)}

. "$root/scripts/testbed.sh"
trap testbed_stop EXIT
trap 'testbed_stop_phase; exit 130' INT
trap 'testbed_stop_phase; exit 143' TERM
testbed_lock_build "$build"

testbed_phase "$root/scripts/install-deps.sh"
testbed_phase cmake -S "$root" -B "$build/host" -DCMAKE_BUILD_TYPE=Release >/dev/null
testbed_phase cmake --build "$build/host" -j "$jobs"
testbed_phase cmake -S "$root" -B "$build/win" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DTAVRO_HOST_BIN="$build/host/bin" >/dev/null
testbed_phase cmake --build "$build/win" -j "$jobs"
