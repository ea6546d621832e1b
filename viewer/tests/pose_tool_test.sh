#!/usr/bin/env bash
# The pose tool from outside.
#   pose_tool_test.sh <native tavro-pose>
#     the neutral pose's tables against neutral.expected, from --neutral, a file and
#     standard input; the input errors and their exit codes; --help.
#   pose_tool_test.sh <native tavro-pose> <wine-run> <tavro-pose.exe>
#     the Windows build under Wine prints the native build's bytes for every pose in
#     poses/, and fails alike on bad input.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
poses=$here/poses
native=$1
wine_run=${2:-}
exe=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() {  # name, then a command that succeeds when the case holds
  local name=$1; shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $name"
    failures=$((failures + 1))
  fi
}

same_bytes() {  # expected file, actual file
  if cmp -s "$1" "$2"; then return 0; fi
  diff -u "$1" "$2" | head -40
  return 1
}

# Runs the tool given as "$@"; leaves stdout, stderr and the exit code in $work.
run() {
  "$@" >"$work/out" 2>"$work/err"
  echo $? >"$work/rc"
}

exit_is() { [ "$(cat "$work/rc")" = "$1" ] || { echo "exit $(cat "$work/rc"), expected $1"; return 1; }; }
err_says() { grep -q -- "$1" "$work/err" || { echo "stderr: $(cat "$work/err")"; return 1; }; }

if [ -z "$exe" ]; then
  run "$native" --neutral
  check "--neutral prints the neutral pose's tables" same_bytes "$poses/neutral.expected" "$work/out"
  run "$native" "$poses/neutral.txt"
  check "the neutral pose from a file" same_bytes "$poses/neutral.expected" "$work/out"
  "$native" <"$poses/neutral.txt" >"$work/out" 2>/dev/null
  check "the neutral pose from standard input" same_bytes "$poses/neutral.expected" "$work/out"
  "$native" - <"$poses/neutral.txt" >"$work/out" 2>/dev/null
  check "the neutral pose from '-'" same_bytes "$poses/neutral.expected" "$work/out"

  # Known figures of the neutral pose, looked up in the expected tables.
  for row in "B0: < 0.530,  0.000,  0.848>  < 0.999,  1.000,  0.035>  0.469  1.000 -0.813  150.0  046.8 " \
             "< 0.000,  1.000,  0.000>  < 0.000,  0.866,  0.000> -000.0 -000.0  000.0"; do
    check "neutral.expected holds [$row]" grep -qxF -- "$row" "$poses/neutral.expected"
  done
  yaws=$(sed -n '4,9p' "$poses/neutral.expected" | awk '{print $(NF-1)}' | tr '\n' '/')
  check "neutral yaws 150/270/030/150/270/030 (got $yaws)" [ "$yaws" = "150.0/270.0/030.0/150.0/270.0/030.0/" ]
  pitches=$(sed -n '4,9p' "$poses/neutral.expected" | awk '{print $NF}' | sort -u)
  check "neutral pitches all 046.8 (got $pitches)" [ "$pitches" = "046.8" ]

  run "$native" --help
  check "--help exits 0" exit_is 0
  check "--help documents the 33 numbers" grep -q "33 numbers" "$work/out"
  check "--help names the three elements" grep -q "element 47" "$work/out"

  head -n -1 "$poses/neutral.txt" >"$work/short.txt"
  run "$native" "$work/short.txt"
  check "30 numbers: exit 2" exit_is 2
  check "30 numbers: says how many" err_says "expected 33 numbers (12 base, 18 tip, 3 angles), read 30"
  { cat "$poses/neutral.txt"; echo 1; } >"$work/long.txt"
  run "$native" "$work/long.txt"
  check "34 numbers: exit 2" exit_is 2
  check "34 numbers: says how many" err_says "read 34"
  for bad in abc 1.5x nan inf -inf 1e39; do
    sed "s/^0 0 0$/$bad 0 0/" "$poses/neutral.txt" >"$work/bad.txt"
    run "$native" "$work/bad.txt"
    check "[$bad]: exit 2" exit_is 2
    check "[$bad]: named" err_says "not a finite number: \"$bad\""
    check "[$bad]: prints nothing" [ ! -s "$work/out" ]
  done
  run "$native" "$work/missing.txt"
  check "a missing file: exit 1" exit_is 1
  check "a missing file: named" err_says "cannot read $work/missing.txt"
  run "$native" --neutral extra
  check "two arguments: usage, exit 2" exit_is 2
  run "$native" --bogus
  check "an unknown option: usage, exit 2" exit_is 2
  check "an unknown option: usage on stderr" err_says "usage: tavro-pose"
else
  for pose in "$poses"/*.txt; do
    name=$(basename "$pose")
    "$native" "$pose" >"$work/native" 2>&1
    cp "$pose" "$work/$name"
    (cd "$work" && "$wine_run" "$exe" "$name") >"$work/wine" 2>&1
    check "$name: Windows build prints the native bytes" same_bytes "$work/native" "$work/wine"
  done
  (cd "$work" && "$wine_run" "$exe" --neutral) >"$work/wine" 2>&1
  check "--neutral under Wine" same_bytes "$poses/neutral.expected" "$work/wine"
  head -n -1 "$poses/neutral.txt" >"$work/short.txt"
  (cd "$work" && "$wine_run" "$exe" short.txt) >"$work/out" 2>"$work/err"
  echo $? >"$work/rc"
  check "30 numbers under Wine: exit 2" exit_is 2
  check "30 numbers under Wine: says how many" err_says "read 30"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
