#!/usr/bin/env bash
# Builds both configurations: build/host (native tools, simulator, fuzzers and native
# tests) and build/win (the Windows programs, VXCLink.dll and the Wine tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRO_BUILD:-$root/build}
jobs=${TAVRO_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build/host" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/host" -j "$jobs"
cmake -S "$root" -B "$build/win" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DTAVRO_HOST_BIN="$build/host/bin" >/dev/null
cmake --build "$build/win" -j "$jobs"
