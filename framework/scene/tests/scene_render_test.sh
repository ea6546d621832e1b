#!/usr/bin/env bash
# Runs the scene render test under Wine; with TAVRO_UPDATE_SCREENSHOTS=1 the picture
# it renders of the room then replaces the docs picture.
#   scene_render_test.sh <scene_render_test.exe> <docs picture .png>
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
exe=$1
picture=$2
"$root/scripts/wine-run" "$exe"
if [ "${TAVRO_UPDATE_SCREENSHOTS:-}" = 1 ]; then
  mkdir -p "$(dirname "$picture")"
  convert "$(dirname "$exe")/room.bmp" -strip "$picture"
  echo "updated $picture"
fi
