#!/usr/bin/env bash
# The test bed's prefix preparation when its steps hang (scripts/testbed.sh). A fake
# wineboot first in PATH starts the prefix's Wine server and hangs at its first call; at
# its second it lays out a prepared prefix (a copy of <build>/win/wineprefix, without its
# marks) and leaves a Wine program (notepad) running there, so that the wait for the
# prefix's server hangs as it does under load when the prefix's system processes never
# exit. With every step bounded to TESTBED_STEP_SECONDS (30 s here) the preparation must
# name each hang with what still ran in the prefix, end the prefix's server, run the step
# once more and finish with a ready prefix (within a generous limit: a guard against a
# hang, not a timing); nothing of the prefix may remain after testbed_stop; and none of
# its processes (the server, its services, notepad) may hold a lock descriptor of the
# shell that prepared it. The end and the second try are judged by what the fakes saw:
# each try of wineboot, and each wait for the server (a fake wineserver in front of the
# real one), notes how many Wine processes of the prefix were alive as it began.
# Prints "N passed, N failed".
#   tests/testbed/preparation_hang_test.sh [build-dir]    (default: build; needs a
#   prepared build/win/wineprefix, e.g. after scripts/wine-ctest.sh build/win -R smoke)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
template=$build/win/wineprefix
[ -f "$template/.tavro-ready" ] || { echo "preparation_hang_test: no prepared $template" >&2; exit 1; }

. "$root/scripts/testbed.sh"
. "$root/tests/testbed/checks.sh"
work=$(mktemp -d /tmp/tavro-hang-test.XXXXXX)
prefix=$work/prefix
start_pid=
# The start runs in a subshell whose TERM trap stops its bed; one that does not stop
# (a hang that no bound ends) is killed with its children, by their ids.
end_start() {
  [ -n "$start_pid" ] || return 0
  kill -TERM "$start_pid" 2>/dev/null || true
  for _ in $(seq 300); do kill -0 "$start_pid" 2>/dev/null || break; sleep 0.1; done
  local child
  for child in $(ps -o pid= --ppid "$start_pid" 2>/dev/null); do kill -9 "$child" 2>/dev/null || true; done
  kill -9 "$start_pid" 2>/dev/null || true
  wait "$start_pid" 2>/dev/null || true
  start_pid=
}
# What the bed left of the prefix goes by its ids too (the fake's persistent server, when
# the bed did not end it, would stay for ever).
cleanup() {
  end_start
  testbed_stop
  _testbed_end_prefix "$prefix"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir "$work/bin"
cat >"$work/bin/wineboot" <<'FAKE'
#!/usr/bin/env bash
# Stands for wineboot. Each call first notes how many Wine processes of the prefix are
# alive (a line in $FAKE_TRIES). The first starts the prefix's server (persistent, so
# only its end ends it), notes that count again ($FAKE_LEFT) and hangs; the second moves
# the prepared prefix in and leaves notepad running in it (its window keeps the prefix's
# server alive).
. "$FAKE_ROOT/scripts/testbed.sh"
_testbed_prefix_pids "$WINEPREFIX" | wc -l >>"$FAKE_TRIES"
if [ "$(wc -l <"$FAKE_TRIES")" = 1 ]; then
  wineserver -p
  _testbed_prefix_pids "$WINEPREFIX" | wc -l >"$FAKE_LEFT"
  exec sleep 100000
fi
# Over the registry that the first server wrote at its end.
(shopt -s dotglob; mv -f "$FAKE_STAGED"/* "$WINEPREFIX/")
rm -f "$WINEPREFIX"/.tavro-*
wine notepad </dev/null >/dev/null 2>&1 &
for _ in $(seq 300); do
  for pid in $(pgrep -x notepad.exe); do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && exit 0
  done
  sleep 0.1
done
exit 1
FAKE
cat >"$work/bin/wineserver" <<'FAKE'
#!/usr/bin/env bash
# Stands in front of the real wineserver: a wait for the server's end (-w) first notes
# how many Wine processes of the prefix are alive (a line in $FAKE_WAITS).
if [ "${1:-}" = -w ]; then
  . "$FAKE_ROOT/scripts/testbed.sh"
  _testbed_prefix_pids "$WINEPREFIX" | wc -l >>"$FAKE_WAITS"
fi
exec "$FAKE_WINESERVER" "$@"
FAKE
chmod +x "$work/bin/wineboot" "$work/bin/wineserver"

# The prepared prefix, copied before the clock starts: the fake's second call only
# moves it in, so that a busy machine's slow copy does not count against a bound.
mkdir "$work/staged"
cp -a "$template/." "$work/staged/"

bound=30 limit=600
log=$work/start.log
began=$SECONDS
(
  export FAKE_WINESERVER FAKE_ROOT=$root FAKE_STAGED=$work/staged
  FAKE_WINESERVER=$(command -v wineserver)
  export PATH="$work/bin:$PATH" FAKE_TRIES=$work/tries FAKE_LEFT=$work/left
  export FAKE_WAITS=$work/waits
  export TESTBED_STEP_SECONDS=$bound
  trap testbed_stop EXIT
  trap 'exit 143' TERM
  # A lock held by this shell, as a run holds its own: nothing started here may hold it.
  testbed_take_lock held_lock "$work/held.lock" 5 "the test's lock"
  testbed_start "$prefix" || exit
  scanned=0
  for pid in $(_testbed_prefix_pids "$prefix"); do
    scanned=$((scanned + 1))
    for fd in /proc/"$pid"/fd/*; do
      [ "$(readlink "$fd" 2>/dev/null)" = "$work/held.lock" ] &&
        echo "holds the shell's lock: $pid $(cat "/proc/$pid/comm" 2>/dev/null)"
    done
  done
  echo "processes of the prefix looked at: $scanned"
) >"$log" 2>&1 &
start_pid=$!
status=
while kill -0 "$start_pid" 2>/dev/null; do
  [ $((SECONDS - began)) -lt "$limit" ] || break
  sleep 0.2
done
if kill -0 "$start_pid" 2>/dev/null; then
  status=timeout
  end_start
else
  status=0
  wait "$start_pid" || status=$?
  start_pid=
fi
took=$((SECONDS - began))
cat "$log"

has() { grep -qF -- "$1" "$log"; }
# seen <file> <n>: how many Wine processes of the prefix try <n> of a step found as it
# began ("none" when there was no such try).
seen() { local n; n=$(sed -n "${2}p" "$1" 2>/dev/null); echo "${n:-none}"; }
left=$(cat "$work/left" 2>/dev/null || echo none)
check "the preparation ended within $limit s (took $took s, status $status)" [ "$status" = 0 ]
check "the hung wineboot was named" has "testbed: wineboot -i did not finish within $bound s"
check "  it had left the prefix's server running (processes: $left)" \
  bash -c '[ "$1" != none ] && [ "$1" -gt 0 ]' _ "$left"
check "  which had gone when it ran once more (processes: $(seen "$work/tries" 2))" \
  [ "$(seen "$work/tries" 2)" = 0 ]
check "wineboot ran twice" [ "$(seen "$work/tries" 2)" != none -a "$(seen "$work/tries" 3)" = none ]
check "the hung wait for the server was named" \
  has "testbed: the Wine server's end after wineboot did not finish within $bound s"
check "what still ran in the prefix was listed (notepad)" has 'notepad.exe'
# Notepad kept the first wait from ending; the next one is its second try (no other step
# runs between). On a busy machine other steps may pass their bound as well and be
# retried the same way, which adds later waits.
check "  that wait found the prefix's processes (processes: $(seen "$work/waits" 1))" \
  bash -c '[ "$1" != none ] && [ "$1" -gt 0 ]' _ "$(seen "$work/waits" 1)"
check "  which had gone when it ran once more (processes: $(seen "$work/waits" 2))" \
  [ "$(seen "$work/waits" 2)" = 0 ]
check "the prefix is ready" test -f "$prefix/.tavro-ready" -a -f "$prefix/.tavro-courier" \
  -a -f "$prefix/.tavro-no-debugger"
check "its processes were looked at for the shell's lock" \
  grep -qE '^processes of the prefix looked at: [1-9]' "$log"
check "no process of the prefix holds the shell's lock" \
  bash -c '! grep -q "^holds the shell.s lock" "$1"' _ "$log"
gone() {
  for _ in $(seq 50); do [ -z "$(_testbed_prefix_pids "$prefix")" ] && return 0; sleep 0.1; done
  return 1
}
check "nothing of the prefix runs after testbed_stop" gone
checks_end
