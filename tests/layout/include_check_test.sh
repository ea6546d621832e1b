#!/usr/bin/env bash
# scripts/check-includes.sh against a copy of the tree: the copy as it stands passes,
# and each include planted across the README's layout fails, naming the file, the
# line and the header.
#   include_check_test.sh <source root>
set -uo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The tracked files and the README, without a git checkout (the check then reads the
# folder itself).
(cd "$root" && git ls-files -z 2>/dev/null | xargs -0 tar cf - 2>/dev/null) | tar xf - -C "$work"
[ -f "$work/README.md" ] || { echo "FAILED: could not copy the tree"; exit 1; }

check() {  # name, file, line to add, expected part of the report ("" for a pass)
  local name=$1 file=$2 line=$3 expected=$4
  if [ -n "$file" ]; then
    cp "$work/$file" "$work/.saved"
    printf '%s\n' "$line" >>"$work/$file"
  fi
  local output status=0
  output=$("$root/scripts/check-includes.sh" "$work" 2>&1) || status=$?
  [ -z "$file" ] || mv "$work/.saved" "$work/$file"
  if [ -z "$expected" ]; then
    [ "$status" = 0 ] || { echo "FAILED: $name: exit $status"; echo "$output"; failures=$((failures + 1)); }
  elif [ "$status" != 1 ] || ! grep -qF -- "$expected" <<<"$output"; then
    echo "FAILED: $name: exit $status, wanted a report with: $expected"
    echo "$output"
    failures=$((failures + 1))
  fi
}

check "the tree as it stands" "" "" ""
check "the panel includes the window above it" framework/panel/DXDialog.cpp \
  '#include "MainWindow.h"' 'framework/panel/DXDialog.cpp:'
check "the framework includes the link" framework/core/DXState.cpp \
  '#include "VXCLink.h"' '#include "VXCLink.h" is link/VXCLink.h (link/)'
check "test support in the program" framework/window/FullScreen.cpp \
  '#include "LifecycleFakes.h"' 'test support, outside the tests'
check "a stand-in includes a program" simulator/Controller.cpp \
  '#include "MotionProfile.h"' 'simulator/ may use common/'
check "the common folder includes the link" common/LinkProtocol.cpp \
  '#include "Thread.h"' 'common/ may use nothing of ours'
check "tests may use what their folder may use" framework/display/tests/matching_test.cpp \
  '#include "TestDevice.h"' ""
check "but not the test support above them" framework/display/tests/matching_test.cpp \
  '#include "WindowDeviceScope.h"' 'framework/display/tests/matching_test.cpp:'
check "the platform's headers are not ours" framework/core/DXState.cpp '#include "d3dx9.h"' ""

[ "$failures" = 0 ] && echo "include check: every case held"
exit $((failures > 0))
