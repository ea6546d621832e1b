#!/usr/bin/env bash
# The build folder's lock (scripts/testbed.sh testbed_lock_build), with a fake cmake
# first in PATH and a build folder of its own (native; nothing is built): a second
# build.sh on the same folder waits for the first, saying so; the wait is bounded
# (TESTBED_BUILD_LOCK_SECONDS); a lock passed on by the run that holds it
# (TAVRO_BUILD_LOCKED, as test.sh passes it to build.sh) is not waited for, and one named
# but not held is taken; build.sh, wine-ctest.sh, test.sh and (as root) run.sh each wait
# for a held lock, saying so, and end within 10 s of SIGTERM meanwhile (at once, not
# after the wait; the bound holds on a busy machine), leaving nothing;
# so does wine-ctest.sh waiting for the loopback addresses' lock.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
build=$work/build
mkdir -p "$build/win" "$work/bin"
unset TAVRO_BUILD_LOCKED TESTBED_BUILD_LOCK_SECONDS

# Every process a case starts carries this in its environment.
marker="BUILD_LOCK_TEST=$work"
ours() { grep -lzxF "$marker" /proc/[0-9]*/environ 2>/dev/null | sed 's|/proc/||; s|/environ||'; }
cleanup() {
  local pid
  for pid in $(ours); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
# Stands for cmake: records the call; while $FAKE_HOLD exists (30 s at most), holds.
echo "$FAKE_NAME $*" >>"$FAKE_CALLS"
if [ -n "${FAKE_HOLD:-}" ]; then
  for _ in $(seq 300); do [ -e "$FAKE_HOLD" ] || break; sleep 0.1; done
fi
FAKE
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH" FAKE_CALLS=$work/calls TESTBED_LOOPBACK_LOCK=$work/loopback.lock
export TAVRO_BUILD=$build TAVRO_JOBS=1

failures=0
check() {  # name, test...
  local name=$1; shift
  if "$@"; then echo "  PASS $name"; else echo "  FAIL $name"; failures=$((failures + 1)); fi
}
within() {  # tenths of a second, test...
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  "$@"
}
says() { grep -qF -- "$2" "$work/$1.out"; }
calls_of() { grep -c "^$1 " "$FAKE_CALLS" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
nothing_left() { [ -z "$(ours)" ]; }
# The exit status of a run that has ended (or ends), in $status.
finish() {
  status=0
  wait "$1" || status=$?
}
# run <name> <command...>: in the background, its output in <name>.out; the pid in $pid.
run() {
  local name=$1; shift
  env "$marker" FAKE_NAME="$name" "$@" >"$work/$name.out" 2>&1 &
  pid=$!
}
waiting="testbed: another run uses $build; waiting for it"

# Two builds on one folder: the second waits until the first has ended.
: >"$FAKE_CALLS"
touch "$work/hold"
FAKE_HOLD=$work/hold run first "$root/scripts/build.sh"
first=$pid
within 100 eval '[ "$(calls_of first)" -ge 1 ]'
run second "$root/scripts/build.sh"
second=$pid
check "the second build says that it waits" within 50 says second "$waiting"
sleep 1
check "the second build runs nothing while the first holds the folder" \
  eval '[ "$(calls_of second)" = 0 ]'
rm -f "$work/hold"
finish "$first"
first_status=$status
finish "$second"
check "both builds end with status 0 (were $first_status and $status)" \
  [ "$first_status$status" = 00 ]
check "the first build's 4 cmake calls, then the second's" \
  eval '[ "$(calls_of first)" = 4 ] && [ "$(calls_of second)" = 4 ] &&
        [ "$(head -4 "$FAKE_CALLS" | grep -c "^first ")" = 4 ]'

# The lock held here, as by a run of another shell.
exec {held}>"$build/.test.lock"
flock -n "$held" || { echo "build_lock_test: cannot take $build/.test.lock" >&2; exit 1; }

# The wait is bounded.
TESTBED_BUILD_LOCK_SECONDS=1 run bounded "$root/scripts/build.sh"
within 50 ended "$pid"
finish "$pid"
check "a wait of 1 s gives up, status 1 (was $status)" [ "$status" = 1 ]
check "it says so" says bounded "testbed: gave up waiting for $build/.test.lock"

# Passed on: the holder's build.sh does not wait for its own lock.
: >"$FAKE_CALLS"
TAVRO_BUILD_LOCKED=$build run passed "$root/scripts/build.sh"
within 100 ended "$pid"
finish "$pid"
check "a lock passed on is not waited for (status $status, 4 cmake calls)" \
  eval '[ "$status" = 0 ] && ! says passed waiting && [ "$(calls_of passed)" = 4 ]'
exec {held}>&-

# Named but not held: build.sh takes the lock itself.
touch "$work/hold"
TAVRO_BUILD_LOCKED=$build FAKE_HOLD=$work/hold run stale "$root/scripts/build.sh"
stale=$pid
within 100 eval '[ "$(calls_of stale)" -ge 1 ]'
check "a lock named but not held is taken" eval '! flock -n "$build/.test.lock" true'
rm -f "$work/hold"
finish "$stale"
check "that build ends, status 0 (was $status)" [ "$status" = 0 ]

# Each waits for a held lock and ends at once on SIGTERM meanwhile.
exec {held}>"$build/.test.lock"
flock -n "$held"
stopped() {  # name, expected status, what it waits for, its message, command...
  local name=$1 expected=$2 what=$3 message=$4; shift 4
  run "$name" "$@"
  local started=$pid
  check "$name waits for $what, saying so" within 100 says "$name" "$message"
  kill -TERM "$started"
  check "$name ends within 10 s of SIGTERM" within 100 ended "$started"
  finish "$started"
  check "$name: status $expected (was $status)" [ "$status" = "$expected" ]
  check "$name: nothing of it is left within 10 s" within 100 nothing_left
}
folder="the build folder"
stopped build.sh 143 "$folder" "$waiting" "$root/scripts/build.sh"
stopped wine-ctest.sh 143 "$folder" "$waiting" "$root/scripts/wine-ctest.sh" "$build/win"
stopped test.sh 143 "$folder" "$waiting" "$root/scripts/test.sh"
if [ "$(id -u)" = 0 ]; then
  stopped run.sh 143 "$folder" "$waiting" "$root/scripts/run.sh"
else
  echo "  (run.sh left out: it needs root)"
fi
exec {held}>&-

# The same for the loopback addresses' lock (here a file of this test's own).
exec {held}>"$TESTBED_LOOPBACK_LOCK"
flock -n "$held"
stopped "wine-ctest.sh (loopback)" 143 "the loopback addresses" \
  "testbed: another run uses the simulator's loopback addresses; waiting for it" \
  "$root/scripts/wine-ctest.sh" "$build/win"
exec {held}>&-

[ "$failures" = 0 ] && echo "build_lock_test: every case held"
exit $((failures > 0))
