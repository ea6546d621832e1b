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
# folder, no mount. Last, a start whose registry write fails (a fake wine first in PATH)
# must say so, end non-zero and leave nothing either.
# Prints "N passed, N failed". Needs root and an existing build; run from scripts/test.sh,
# which holds the build folder's lock and passes it on (TAVRO_BUILD_LOCKED).
#   tests/testbed/run_stop_test.sh [build-dir]    (default: build)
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
trap 'end_run; rm -rf "$work"' EXIT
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
# Closes both programs as their close boxes do (taskkill without /f posts WM_CLOSE),
# again until run.sh has ended.
close_both() {
  local name
  for name in TavroProfileEditor.exe TavroViewer.exe; do
    in_bed env DISPLAY="$(display)" WINEPREFIX="$(bed "$run_pid")/prefix" WINEDEBUG=-all \
      timeout 20 wine taskkill /im "$name" </dev/null >/dev/null 2>&1 || true
  done
  sleep 2
  ended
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
# The Unix process of a program of the run (Wine names it after the program file),
# stopped as a program that is slow to leave.
stop_program() {
  local pid
  for pid in $(prefix_pids "$run_pid"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "${1:0:15}" ] && kill -STOP "$pid" && return 0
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
# teardown). Finds at least the two programs.
outside_session() {
  local pid found=0
  for pid in $(prefix_pids "$1"); do
    [ "$(ps -o sid= -p "$pid" 2>/dev/null | tr -d ' ')" != "$1" ] || return 1
    case $(cat "/proc/$pid/comm" 2>/dev/null) in TavroProfileEdi|TavroViewer.exe) found=$((found + 1)) ;; esac
  done
  [ "$found" -ge 2 ]
}
bed_empty() { [ -z "$(bed_pids "$1")" ]; }
prefix_empty() { [ -z "$(grep -lzxF "WINEPREFIX=$(bed "$1")/prefix" /proc/[0-9]*/environ 2>/dev/null)" ]; }
no_namespace() { ! ip netns list | grep -qE "^tvb-(pc|lan)-$1( |\$)"; }
no_mount() { ! grep -qF "$(bed "$1")/" /proc/mounts; }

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
    "closing both programs") within 60 close_both || true ;;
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
  if [ "$expected" = 0 ]; then
    check "both programs ended with exit code 0" \
      grep -qxF "run.sh: the editor ended (exit code 0)" "$log"
    check "  (the viewer)" grep -qF "run.sh: the viewer ended (exit code 0)" "$log"
  fi
  check "the run's Wine programs ended before its display ($(cat "$order" 2>/dev/null))" \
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
case " \$* " in *" reg add "*TavroProfileEditor*) exit 1 ;; esac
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
  check "the programs were not started" bash -c '! grep -q "simulated controllers" "$1"' _ "$log"
  nothing_left "$id"
  run_pid=$id
  end_run
}

stop_once "closing both programs" 0
stop_once Ctrl-C 130
stop_once SIGTERM 143
failed_start
checks_end
