#!/usr/bin/env bash
# The main job's stops (scripts/run.sh): once both programs' windows are shown, the run
# is stopped three ways, as an operator stops it: both programs closed (WM_CLOSE, as the
# close box sends it), Ctrl-C (SIGINT to the run's process group, as the terminal sends
# it) and SIGTERM to run.sh alone. Each time run.sh must end within a bound with its
# status (0, 130, 143), print no line of a process ended by a signal ("Killed") and, once
# the programs have started, no line but its own (no program's complaint of a lost
# display), report exit code 0 for both programs when they were closed, run the programs
# outside its session (out of reach of the terminal's Ctrl-C) and end them before its
# display, and leave nothing behind: no process of its session, of its bed (its Xvfb
# above all, which runs in a session of its own) or of its Wine prefix, no namespace, no
# folder, no mount; and before the programs start, print no line of the build (its
# output goes to a log). Then a start whose registry write fails (a fake wine first in
# PATH, which says why) must say so with the command's own message, list no processes as
# if it hung, end non-zero and leave nothing either; a build that fails (a fake cmake)
# must have its output shown and end with its status; and a Ctrl-C during the build must
# end run.sh with 130 and no line of the build. Last, run.sh on a display of the caller's
# with a window manager must show the programs as windows that it manages, without a
# Wine desktop, and leave that display as it was.
# Prints "N passed, N failed". Needs root and an existing build; run from scripts/test.sh,
# which holds the build folder's lock and passes it on (TAVRO_BUILD_LOCKED).
#   tests/testbed/run_stop_test.sh [build-dir [case...]]    (default: build, every case:
#   close ctrl-c sigterm failed-start build own-display)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ "$(id -u)" = 0 ] || { echo "run_stop_test: needs root (network namespaces)" >&2; exit 1; }

. "$root/scripts/netns.sh"
. "$root/tests/testbed/checks.sh"
work=$(mktemp -d /tmp/tavro-run-stop-test.XXXXXX)
run_pid= watch_pid=
# A run that did not stop is ended with its session, and its bed removed.
end_run() {
  if [ -n "$watch_pid" ]; then kill "$watch_pid" 2>/dev/null || true; wait "$watch_pid" 2>/dev/null || true; fi
  watch_pid=
  [ -n "$run_pid" ] || return 0
  pkill -9 -s "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  netns_down_id "$run_pid" 2>/dev/null || true
  run_pid=
}
own_xvfb= own_wm=  # the display with a window manager of own_display
trap 'end_run; kill $own_wm $own_xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# within <seconds> <command...>: true once the command succeeds, polled every 0.5 s.
within() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

bed() { echo "/tmp/tvb-netns-$1"; }
in_bed() { ip netns exec "tvb-pc-$run_pid" "$@"; }
display() { echo ":$(tr -dc 0-9 2>/dev/null <"$(bed "$run_pid")/display")"; }
# Every X client call is bounded: one that never returns would hold the test for ever.
windows() { in_bed env DISPLAY="$(display)" timeout -k 5 20 xwininfo -root -tree 2>/dev/null; }
both_shown() {
  local list; list=$(windows)
  grep -qF '"Wyn - Tavro Profile Editor' <<<"$list" && grep -qF '"Tavro Viewer"' <<<"$list"
}
ended() { ! kill -0 "$run_pid" 2>/dev/null; }
# Closes both programs as their close boxes do (taskkill without /f posts WM_CLOSE), once
# each, as an operator does. A taskkill is a Wine program of the run's prefix: one started
# again while run.sh's teardown ends the prefix would start a Wine server of its own there,
# which writes into the bed's folder while it is removed.
close_both() {
  local name
  for name in TavroProfileEditor.exe TavroViewer.exe; do
    in_bed env DISPLAY="$(display)" WINEPREFIX="$(bed "$run_pid")/prefix" WINEDEBUG=-all \
      timeout -k 5 60 wine taskkill /im "$name" </dev/null >/dev/null 2>&1 || true
  done
}
prefix_pids() { _testbed_prefix_pids "$(bed "$1")/prefix"; }
# Every process of a bed has its folder in its environment (NETNS_RUN).
bed_pids() {
  grep -lzxF "NETNS_RUN=$(bed "$1")" /proc/[0-9]*/environ 2>/dev/null | sed 's|/proc/||; s|/environ||'
}
bed_xvfb() {
  local pid
  for pid in $(bed_pids "$1"); do [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] && echo "$pid"; done
  return 0
}
# The Unix process of a program of the run, stopped as a program that is slow to leave.
stop_program() {
  local pid
  for pid in $(_testbed_program_pids "$(bed "$run_pid")/prefix" "$1"); do
    kill -STOP "$pid" && return 0
  done
  return 1
}
# In the background until the run's display has gone (120 s at most): whether any Wine
# process of the run was still there when it went, into <file>.
watch_display() {
  local id=$1 file=$2 xvfb left
  xvfb=$(bed_xvfb "$id")
  [ -n "$xvfb" ] || { echo "no Xvfb of the run was found" >"$file"; return; }
  for _ in $(seq 2400); do _testbed_alive "$xvfb" || break; sleep 0.05; done
  if _testbed_alive "$xvfb"; then echo "the display outlived the watch" >"$file"; return; fi
  left=$(prefix_pids "$id" | paste -sd' ' -)
  printf '%s' "${left:+the display went while these Wine processes ran: $left}" >"$file"
}
session_empty() { [ -z "$(pgrep -s "$1" 2>/dev/null)" ]; }
# No Wine process of the run is in run.sh's session: a Ctrl-C in the terminal reaches
# run.sh alone, whose teardown ends the programs (their own handling of it raced the
# teardown). Finds at least the two programs. Says what it found when it fails.
outside_session() {
  local pid programs inside=
  for pid in $(prefix_pids "$1"); do
    [ "$(ps -o sid= -p "$pid" 2>/dev/null | tr -d ' ')" != "$1" ] ||
      inside+=" $pid ($(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | cut -c1-100))"
  done
  programs=$(for name in TavroProfileEditor.exe TavroViewer.exe; do
    _testbed_program_pids "$(bed "$1")/prefix" "$name"; done | wc -l)
  [ -z "$inside" ] || echo "    in run.sh's session:$inside"
  [ "$programs" -ge 2 ] || echo "    the programs' processes found: $programs"
  [ -z "$inside" ] && [ "$programs" -ge 2 ]
}
bed_empty() { [ -z "$(bed_pids "$1")" ]; }
prefix_empty() { [ -z "$(grep -lzxF "WINEPREFIX=$(bed "$1")/prefix" /proc/[0-9]*/environ 2>/dev/null)" ]; }
no_namespace() { ! ip netns list | grep -qE "^tvb-(pc|lan)-$1( |\$)"; }
no_mount() { ! grep -qF "$(bed "$1")/" /proc/mounts; }

# Every line of the log is run.sh's own (its display message goes on over two indented
# lines) or the test bed's (a first preparation of its Wine template).
only_own_lines() { ! grep -vE '^(run\.sh: |testbed: |        )' "$1"; }

# start_run <log> [env assignments...]: run.sh in a session of its own, as a terminal
# gives it; SIGINT back to its default, which a shell ignores in the commands it starts in
# the background.
start_run() {
  local log=$1; shift
  env -u DISPLAY --default-signal=INT TAVRO_BUILD="$build" \
    TAVRO_BUILD_LOCKED="${TAVRO_BUILD_LOCKED:-}" "$@" setsid bash "$root/scripts/run.sh" \
    </dev/null >"$log" 2>&1 &
  run_pid=$!
}

# await_end <seconds> <id>: the status of the run once it has ended (or "timeout") into
# the caller's $status; whatever it left in its session has a moment to go (its jobs'
# shells).
await_end() {
  if within "$1" ended; then
    wait "$run_pid" || status=$?
  else
    status=timeout
  fi
  run_pid=
  within 20 session_empty "$2" || true
}

# nothing_left <id>: the checks that the run of <id> left nothing behind.
nothing_left() {
  local id=$1
  check "no process of the run's session is left" session_empty "$id"
  check "no process of its bed is left (its Xvfb, the simulator, Wine)" bed_empty "$id"
  check "no process of its Wine prefix is left" prefix_empty "$id"
  check "no namespace, folder or mount of the run is left" \
    bash -c '[ ! -e "$1" ]' _ "$(bed "$id")"
  check "  (namespaces)" no_namespace "$id"
  check "  (mounts)" no_mount "$id"
}

# stop_once <how> <expected status>
stop_once() {
  local how=$1 expected=$2 log=$work/$1.log order=$work/$1.order status=0 id
  echo "== run.sh stopped by $how"
  start_run "$log"
  id=$run_pid
  # The build is done; a fresh bed template takes tens of seconds more.
  if ! within 300 both_shown; then
    sed 's/^/  | /' "$log"
    check "both programs' windows were shown" false
    end_run
    return
  fi
  check "the run's Wine programs are in sessions of their own" outside_session "$id"
  # For the signals, the editor stands still first (SIGSTOP), as a program that is slow to
  # leave on a busy machine: the teardown then has to end it with SIGKILL.
  if [ "$expected" != 0 ]; then
    check "the editor's process was found and stopped" stop_program TavroProfileEditor.exe
  fi
  watch_display "$id" "$order" &
  watch_pid=$!
  case $how in
    "closing both programs") close_both ;;
    Ctrl-C) kill -INT -- "-$run_pid" ;;
    SIGTERM) kill -TERM "$run_pid" ;;
  esac
  await_end 60 "$id"
  wait "$watch_pid" || true
  watch_pid=
  sed 's/^/  | /' "$log"
  check "run.sh ended with status $expected (status $status)" [ "$status" = "$expected" ]
  check "no line of a process ended by a signal" bash -c '! grep -q "Killed" "$1"' _ "$log"
  # Once the programs start, only run.sh speaks (no program's complaint of a lost display).
  check "no line but run.sh's own once the programs started" bash -c \
    '! sed -n "/^run.sh: simulated controllers:/,\$p" "$1" | grep -v "^run\.sh: "' _ "$log"
  check "  and before, none but run.sh's and the test bed's (no line of the build)" \
    only_own_lines "$log"
  if [ "$expected" = 0 ]; then
    check "both programs ended with exit code 0" \
      grep -qxF "run.sh: the editor ended (exit code 0)" "$log"
    check "  (the viewer)" grep -qF "run.sh: the viewer ended (exit code 0)" "$log"
  fi
  local went; went=$(cat "$order" 2>/dev/null || echo "no record of the display's end")
  check "the run's Wine programs ended before its display${went:+ ($went)}" \
    bash -c '[ -f "$1" ] && [ ! -s "$1" ]' _ "$order"
  nothing_left "$id"
  # Anything that was left goes now, so that the next run starts alone.
  run_pid=$id
  end_run
}

# A start whose write of the editor's last profile fails: the registry write fails,
# saying nothing, as a loaded machine may make it fail; every other Wine call is Wine's.
failed_start() {
  local log=$work/failed-start.log status=0 id real
  echo "== run.sh whose registry write fails"
  real=$(command -v wine)
  mkdir -p "$work/bin"
  cat >"$work/bin/wine" <<FAKE
#!/usr/bin/env bash
case " \$* " in *" reg add "*TavroProfileEditor*) echo "reg add refused" >&2; exit 1 ;; esac
exec "$real" "\$@"
FAKE
  chmod +x "$work/bin/wine"
  start_run "$log" PATH="$work/bin:$PATH"
  id=$run_pid
  await_end 300 "$id"
  sed 's/^/  | /' "$log"
  check "run.sh ended non-zero (status $status)" \
    bash -c '[ "$1" != timeout ] && [ "$1" != 0 ]' _ "$status"
  check "the failed write was named, and tried twice" \
    grep -qF "testbed: setting the editor's last profile failed twice" "$log"
  check "run.sh said which step of the start failed" \
    grep -qF "run.sh: the start failed while setting the editor's last profile" "$log"
  check "the failed command's own message was shown" grep -qxF "    reg add refused" "$log"
  check "no list of what still runs, for a step that failed at once" \
    bash -c '! grep -q "still running" "$1"' _ "$log"
  check "the programs were not started" bash -c '! grep -q "simulated controllers" "$1"' _ "$log"
  nothing_left "$id"
  run_pid=$id
  end_run
}

# A build that fails, and a Ctrl-C while it runs: a fake cmake first in PATH fails at
# once, printing a line, or prints a line and waits to be stopped. Its output goes to
# the build's log, shown when the build fails and not when the run is stopped.
build_stops() {
  local how log status=0 id
  mkdir -p "$work/cmake-bin"
  cat >"$work/cmake-bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake: a planted $FAKE_CMAKE" >&2
touch "$FAKE_CMAKE_MARK"
[ "$FAKE_CMAKE" = failure ] && exit 2
exec sleep 300
FAKE
  chmod +x "$work/cmake-bin/cmake"
  for how in failure "long build"; do
    log=$work/build-$how.log status=0
    echo "== run.sh whose build ends in a $how"
    rm -f "$work/cmake-mark"
    start_run "$log" PATH="$work/cmake-bin:$PATH" FAKE_CMAKE="$how" FAKE_CMAKE_MARK="$work/cmake-mark"
    id=$run_pid
    if [ "$how" = "long build" ] && within 120 test -e "$work/cmake-mark"; then
      kill -INT -- "-$run_pid"
    fi
    await_end 120 "$id"
    sed 's/^/  | /' "$log"
    if [ "$how" = failure ]; then
      check "run.sh ended with the build's status 2 (status $status)" [ "$status" = 2 ]
      check "the build's output was shown" grep -qxF "  cmake: a planted failure" "$log"
      check "run.sh said that the build failed" \
        grep -qF "run.sh: the start failed while building (scripts/build.sh) (status 2)" "$log"
    else
      check "Ctrl-C during the build: status 130 (status $status)" [ "$status" = 130 ]
      check "  no line but run.sh's own (the build's output stays in its log)" \
        bash -c '[ "$(grep -vc "^run\.sh: " "$1")" = 0 ] && [ -s "$1" ]' _ "$log"
    fi
    check "  nothing of the run is left" session_empty "$id"
    run_pid=$id
    end_run
  done
}

# managed <display> <title>: a window whose title starts with <title> is one of the
# clients that the display's window manager manages (a top-level window of the display).
managed() {
  local clients id
  clients=$(timeout -k 5 20 xprop -display "$1" -root _NET_CLIENT_LIST 2>/dev/null) || return 1
  for id in $(timeout -k 5 20 xwininfo -display "$1" -root -tree 2>/dev/null |
              awk -v title="\"$2" 'index($0, title) { print $1 }'); do
    grep -qE "(#|,) $id(,|\$)" <<<"$clients" && return 0
  done
  return 1
}
both_managed() { managed "$1" "Wyn - Tavro Profile Editor" && managed "$1" "Tavro Viewer"; }

# run.sh on the caller's own display, one with a window manager (openbox on an Xvfb of
# this test, 1600x1200): the programs' windows are top-level windows that it manages,
# no Wine desktop window is there, and the display outlives the run.
own_display() {
  local log=$work/own-display.log status=0 id display saved=${DISPLAY-}
  echo "== run.sh on a display with a window manager"
  TESTBED_SCREEN=1600x1200 testbed_start_xvfb own_xvfb "$work/own-xvfb.log" ||
    { check "an X server for the test" false; return; }
  display=$DISPLAY
  if [ -n "$saved" ]; then export DISPLAY=$saved; else unset DISPLAY; fi
  DISPLAY=$display setsid openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
  own_wm=$!
  within 30 eval 'timeout -k 5 10 xprop -display "$display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
    grep -q "window id"' || { check "openbox runs on $display" false; return; }
  start_run "$log" DISPLAY="$display"
  id=$run_pid
  check "both programs' windows are top-level windows that openbox manages" \
    within 300 both_managed "$display"
  check "no Wine desktop window is on the display" bash -c \
    '! timeout -k 5 20 xwininfo -display "$1" -root -tree | grep -q "Wine desktop"' _ "$display"
  kill -TERM "$run_pid"
  await_end 60 "$id"
  sed 's/^/  | /' "$log"
  check "run.sh ended with status 143 (status $status)" [ "$status" = 143 ]
  check "  it said where the programs open" grep -qF "run.sh: the editor and the viewer open on $display" "$log"
  nothing_left "$id"
  check "the display and its window manager are still there" bash -c \
    'kill -0 "$1" && kill -0 "$2" && timeout -k 5 20 xwininfo -display "$3" -root >/dev/null' _ \
    "$own_xvfb" "$own_wm" "$display"
  run_pid=$id
  end_run
  kill "$own_wm" "$own_xvfb" 2>/dev/null || true
  wait "$own_wm" 2>/dev/null || true
  own_wm= own_xvfb=
}

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(close ctrl-c sigterm failed-start build own-display)
for case in "${cases[@]}"; do
  case $case in
    close) stop_once "closing both programs" 0 ;;
    ctrl-c) stop_once Ctrl-C 130 ;;
    sigterm) stop_once SIGTERM 143 ;;
    failed-start) failed_start ;;
    build) build_stops ;;
    own-display) own_display ;;
    *) echo "run_stop_test: no case $case" >&2; exit 2 ;;
  esac
done
checks_end
