# Sourced by the test and run scripts: a private X display and Wine prefix.
#   testbed_start <prefix-dir>   start Xvfb (testbed_start_xvfb), take the prefix's lock
#                                (another run on the same prefix is waited for),
#                                prepare the prefix (created once, then reused) and
#                                start its Wine server
#   testbed_stop                 stop what testbed_start started, and nothing else:
#                                its Xvfb and the Wine server of its own prefix; the
#                                caller's DISPLAY and WINEPREFIX come back. Safe to
#                                call twice, or without a start
#   testbed_regsvr <dll>         register an in-process COM server in the prefix;
#                                says so and fails when regsvr32 fails or hangs
#   testbed_lock_loopback        wait for the machine-wide lock of the tests that use
#                                fixed loopback addresses (the simulator's), held
#                                until the calling shell ends
#   testbed_lock_build <build-dir>
#                                wait for the build folder's lock (<build-dir>/.test.lock):
#                                one build or test run per build folder at a time, the
#                                second waits (an hour at most), held until the calling
#                                shell ends. A run that holds it and starts another
#                                script that takes it passes it on with
#                                TAVRO_BUILD_LOCKED=<build-dir> in that script's
#                                environment: there, while the lock is held, it is not
#                                taken again
#   testbed_take_lock <var> <file> <seconds> <what>
#                                lock <file> on a new descriptor kept in <var>, waiting
#                                <seconds> at most (saying "<what>; waiting for it");
#                                a signal's trap runs at once meanwhile, and
#                                testbed_stop ends the wait
#   testbed_drop_lock <var>      release it
#   testbed_close_locks          close every lock descriptor taken here, in a subshell
#                                that starts a long-lived program: only this shell holds
#                                the locks, never a Wine server or service that outlives it
#   testbed_unlocked <cmd...>    run an external command without them
#   testbed_phase <cmd...>       run a command as a process group of its own in the
#                                background and wait for it; a signal's trap calls
#                                testbed_stop_phase, which ends the whole group at once
#   testbed_start_xvfb <pid-variable> <log> [runner...]
#                                start Xvfb detached on a display that nothing on the
#                                machine uses (no socket or lock file, no socket in this
#                                network namespace) and set DISPLAY; its id goes into the
#                                variable, its output to <log>
#   testbed_prepare_prefix <prefix> [runner...]
#                                make <prefix> a test prefix unless it is one (the caller
#                                holds its lock); every Wine command runs through the
#                                runner (e.g. `ip netns exec <namespace>`)
#   testbed_start_server <prefix> [runner...]
#                                start the prefix's Wine server and its services,
#                                detached from the caller's pipes and locks
#   testbed_pid_room             raise kernel.pid_max to 4194304 when it is lower (see
#                                "pid numbers" below); the two above call it first
#   testbed_start_link_bench <build-dir>
#                                for a benchmark of the link beside the simulator: the
#                                traps (testbed_stop on EXIT, INT and TERM end the
#                                script), the loopback lock, testbed_start of the
#                                build's Wine prefix and its VXCLink.dll registered
#   testbed_with_simulator <build-dir> [simulator options...] -- <exe> [args...]
#                                run a Windows program (scripts/wine-run) beside the
#                                controller simulator of the build
#                                (tests/e2e/with_simulator.sh, in a folder of its own);
#                                prints the program's output without CRs; fails, saying
#                                so, when the simulator does not start
# Preparation and start-up run in bounded steps: a step that fails or does not finish in
# time is reported with what its command printed (one that did not finish also with what
# still runs in the prefix), the prefix's own Wine server is ended (with every process of
# that prefix), and the step runs once more. Under load a
# prefix's system processes may never exit after `wineboot -i`, so that `wineserver -w`
# alone would wait for ever; ending the server writes the registry first.
# TESTBED_STEP_SECONDS, when set, bounds every step instead (for the check
# tests/testbed/preparation_hang_test.sh); TESTBED_BUILD_LOCK_SECONDS bounds the wait
# for the build folder's lock, and TESTBED_LOOPBACK_LOCK names another loopback lock
# file (for tests/testbed/build_lock_test.sh).
# The prefix is initialised once: Tahoma and Marlett fonts for Windows-like dialog
# units, unmanaged windows (no window manager here), Liberation Mono for Courier New,
# no crash debugger (a program that crashes ends at once with the exception's code, its
# output and Wine's line naming the fault, instead of waiting on a crash dialog), a
# device of zeros for Z: (no line of Wine's at each volume query) and, with
# TESTBED_PREFIX_DESKTOP=<W>x<H>, a Wine desktop of that size for its programs; then it
# is kept for later runs. A prefix prepared before one of these existed gets it at its
# next preparation.

if [ -z "${TESTBED_SOURCED:-}" ]; then
  TESTBED_SOURCED=1
  TESTBED_XVFB_PID= TESTBED_PREFIX= TESTBED_SAVED_DISPLAY= TESTBED_SAVED_WINEPREFIX= TESTBED_STARTED=
  TESTBED_STEP_PID= TESTBED_PHASE_PID= TESTBED_LOCK_WAIT_PID=
  TESTBED_SIM_PID= TESTBED_SIM_WORK= TESTBED_PID_WARNED=
  TESTBED_LOCK_FDS=()
  TESTBED_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  TESTBED_SCREEN=1280x1024
fi

testbed_take_lock() {
  local -n _testbed_fd=$1
  local file=$2 seconds=$3 what=$4
  exec {_testbed_fd}>"$file"
  TESTBED_LOCK_FDS+=("$_testbed_fd")
  flock -n "$_testbed_fd" && return 0
  if [ "$seconds" -ge 60 ]; then
    echo "testbed: $what; waiting for it ($((seconds / 60)) min at most)" >&2
  else
    echo "testbed: $what; waiting for it ($seconds s at most)" >&2
  fi
  # In the background: a foreground flock would hold back a signal's trap until it ends.
  # The lock is the descriptor's, shared with this shell.
  flock -w "$seconds" "$_testbed_fd" &
  TESTBED_LOCK_WAIT_PID=$!
  local status=0
  wait "$TESTBED_LOCK_WAIT_PID" || status=$?
  TESTBED_LOCK_WAIT_PID=
  [ "$status" -eq 0 ] && return 0
  echo "testbed: gave up waiting for $file" >&2
  testbed_drop_lock "$1"
  return 1
}

testbed_lock_build() {
  local build=$1 lock=$1/.test.lock
  mkdir -p "$build"
  if [ -n "${TAVRO_BUILD_LOCKED:-}" ] &&
     [ "$(realpath -m "$TAVRO_BUILD_LOCKED")" = "$(realpath -m "$build")" ] &&
     ! flock -n "$lock" true; then
    return 0  # held by the run that started this script
  fi
  testbed_take_lock TESTBED_BUILD_LOCK_FD "$lock" "${TESTBED_BUILD_LOCK_SECONDS:-3600}" \
    "another run uses $build"
}

testbed_drop_lock() {
  local -n _testbed_fd=$1
  [ -n "${_testbed_fd:-}" ] || return 0
  local fd kept=()
  for fd in "${TESTBED_LOCK_FDS[@]}"; do [ "$fd" = "$_testbed_fd" ] || kept+=("$fd"); done
  TESTBED_LOCK_FDS=("${kept[@]}")
  exec {_testbed_fd}>&-
  _testbed_fd=
}

testbed_close_locks() {
  local fd
  for fd in "${TESTBED_LOCK_FDS[@]}"; do eval "exec $fd>&-"; done
}

testbed_unlocked() {
  (
    testbed_close_locks
    exec "$@"
  )
}

testbed_phase() {
  # setsid in the subshell's own process (not a group leader): the group's id is $!.
  (
    testbed_close_locks
    exec setsid "$@"
  ) &
  TESTBED_PHASE_PID=$!
  local status=0
  wait "$TESTBED_PHASE_PID" || status=$?
  TESTBED_PHASE_PID=
  return $status
}

testbed_stop_phase() {
  [ -n "$TESTBED_PHASE_PID" ] || return 0
  kill -TERM -- "-$TESTBED_PHASE_PID" 2>/dev/null || kill -TERM "$TESTBED_PHASE_PID" 2>/dev/null || true
  wait "$TESTBED_PHASE_PID" 2>/dev/null || true
  TESTBED_PHASE_PID=
}

testbed_start() {
  local prefix=$1
  testbed_stop
  TESTBED_STARTED=1
  TESTBED_SAVED_DISPLAY=${DISPLAY-} TESTBED_SAVED_WINEPREFIX=${WINEPREFIX-}

  # One run per prefix at a time: its Wine server is shared by whoever uses it.
  mkdir -p "$(dirname "$prefix")"
  testbed_take_lock TESTBED_LOCK_FD "$prefix.lock" 900 "$prefix is in use by another run" ||
    return 1

  testbed_start_xvfb TESTBED_XVFB_PID /dev/null || { testbed_stop; return 1; }

  TESTBED_PREFIX=$prefix
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  testbed_prepare_prefix "$prefix" || return 1
  # The server and its services detached, so no helper inherits ctest's pipes.
  testbed_start_server "$prefix" || return 1
}

# ---- a display of our own ----

# A process that has ended stays a zombie until its parent (or init) reaps it.
_testbed_alive() {
  local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# True when nothing on the machine has display <n>: no socket file, no lock file of a
# live server, no socket of that name in this shell's network namespace. An X server in
# another network namespace (a bed's) has its socket and lock files in the shared /tmp.
_testbed_display_free() {
  local n=$1 pid
  [ -e "/tmp/.X11-unix/X$n" ] && return 1
  if [ -e "/tmp/.X$n-lock" ]; then
    pid=$(tr -dc 0-9 2>/dev/null <"/tmp/.X$n-lock")
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null && return 1
  fi
  ! awk -v name="@/tmp/.X11-unix/X$n" '$NF == name { found = 1 } END { exit !found }' /proc/net/unix
}

# testbed_start_xvfb <pid-variable> <log> [runner...]: starts Xvfb ($TESTBED_SCREEN,
# 24-bit, no TCP) detached through the runner (e.g. `ip netns exec <namespace>`) on the
# first display that is free for the whole machine, and sets DISPLAY once it accepts
# clients. Xvfb's own lock file (/tmp/.X<n>-lock, shared by every network namespace)
# settles a race with a run that chose the same number: the later server ends at once,
# touching nothing, and the next free number is tried. (With -displayfd Xvfb takes no lock
# file; left to pick a number itself it takes the first whose socket is free in its own
# network namespace: in a bed's fresh namespace display 0 even when another server has it,
# whose socket file it then replaces and at its end removes.) Ready: the lock file names
# this server, which answers a client there.
testbed_start_xvfb() {
  local -n _testbed_xvfb=$1
  local log=$2; shift 2
  local n i tries=0 ready
  for n in $(seq 0 999); do
    _testbed_display_free "$n" || continue
    _testbed_xvfb=$( (
      testbed_close_locks
      exec "$@" Xvfb ":$n" -screen 0 "${TESTBED_SCREEN}x24" -nolisten tcp </dev/null >>"$log" 2>&1
    ) & echo $!)
    ready=
    for i in $(seq 300); do
      _testbed_alive "$_testbed_xvfb" || break
      if [ "$(tr -dc 0-9 2>/dev/null <"/tmp/.X$n-lock")" = "$_testbed_xvfb" ] &&
         testbed_unlocked "$@" timeout -k 2 5 xwininfo -root -display ":$n" </dev/null >/dev/null 2>&1
      then
        ready=1
        break
      fi
      sleep 0.1
    done
    if [ -n "$ready" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    if _testbed_alive "$_testbed_xvfb"; then
      kill -9 "$_testbed_xvfb" 2>/dev/null || true
      echo "testbed: Xvfb did not accept clients on :$n within 30 s" >&2
      break
    fi
    tries=$((tries + 1))
    [ "$tries" -lt 10 ] || { echo "testbed: Xvfb did not start on $tries free displays" >&2; break; }
  done
  _testbed_xvfb=
  return 1
}

# ---- pid numbers ----

# Half a second after a program's Windows side has ended, the Wine server SIGKILLs its
# Unix process by pid unless it has seen that process's connection close by then. A server
# that the machine keeps waiting meanwhile kills whatever holds that pid when it runs
# again: a new process (or one whose thread has the number) that was given the freed pid,
# most often a Wine program starting up, before it has printed anything. (Seen in a pid
# namespace of its own: a process handed the pid of a program that had just ended was
# killed in 2 of 5 tries with the server stopped for 1.2 s at a time.) A freed pid is
# given again once pid_max pids (threads included) have been handed out after it: at the
# kernel's 32768 a busy machine comes round in minutes, the time that a test program
# takes there; at 4194304, the value of Debian's /usr/lib/sysctl.d/50-pid-max.conf
# (which a machine booted without systemd never applies), it takes hours.
TESTBED_PID_MAX=4194304
testbed_pid_room() {
  local max
  max=$(cat /proc/sys/kernel/pid_max 2>/dev/null) || return 0
  [ "$max" -lt "$TESTBED_PID_MAX" ] || return 0
  if echo "$TESTBED_PID_MAX" 2>/dev/null >/proc/sys/kernel/pid_max; then
    echo "testbed: raised kernel.pid_max from $max to $TESTBED_PID_MAX (see docs/testing.md)" >&2
    return 0
  fi
  [ -n "$TESTBED_PID_WARNED" ] ||
    echo "testbed: kernel.pid_max is $max and cannot be raised here (root can); a Wine server" \
      "may then kill a new process that is given the pid of a program it has ended" >&2
  TESTBED_PID_WARNED=1
}

# ---- preparation in bounded steps ----

# The Wine processes of a prefix (its server, services, programs): those whose
# environment names it and whose program is Wine's.
_testbed_prefix_pids() {
  local file pid
  for file in $(grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}; pid=${pid%/environ}
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */wine* ]] && echo "$pid"
  done
  return 0
}

# The Unix processes of one Windows program of a prefix: Wine names each after the
# program's file (cut to the kernel's 15 characters).
_testbed_program_pids() {
  local pid
  for pid in $(_testbed_prefix_pids "$1"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "${2:0:15}" ] && echo "$pid"
  done
  return 0
}

_testbed_say_prefix_processes() {
  local pids; pids=$(_testbed_prefix_pids "$1" | paste -sd, -)
  if [ -z "$pids" ]; then
    echo "  (no Wine process of $1)" >&2
  else
    ps -o pid=,stat=,etimes=,args= -p "$pids" 2>/dev/null | sed 's/^/  /' >&2 || true
  fi
}

# Ends a prefix's own Wine server (it writes the registry, then ends its processes),
# then any process of that prefix still there, by its id.
_testbed_end_prefix() {
  local prefix=$1; shift
  testbed_unlocked timeout -k 5 40 "$@" env WINEPREFIX="$prefix" wineserver -k \
    </dev/null >/dev/null 2>&1 || true
  local i pid
  for i in $(seq 50); do
    [ -z "$(_testbed_prefix_pids "$prefix")" ] && return 0
    sleep 0.2
  done
  for pid in $(_testbed_prefix_pids "$prefix"); do kill -9 "$pid" 2>/dev/null || true; done
}

# Runs a command in the background without input or lock descriptors, its output into
# the file $TESTBED_STEP_OUTPUT (default: none), for <seconds> at most (a trap can stop the
# run meanwhile). Status 124 when it still runs then; its id stays in TESTBED_STEP_PID.
# The command runs in a session of its own (setsid in place: a background job is no group
# leader): what it leaves running, such as the Wine desktop process that a GUI program
# like regsvr32 starts, is then out of reach of the caller's terminal, whose Ctrl-C is
# for the caller's teardown alone.
_testbed_bounded() {
  local seconds=$1; shift
  (
    testbed_close_locks
    exec setsid "$@"
  ) </dev/null >"${TESTBED_STEP_OUTPUT:-/dev/null}" 2>&1 &
  TESTBED_STEP_PID=$!
  local deadline=$((SECONDS + seconds)) status=0
  while kill -0 "$TESTBED_STEP_PID" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 124
    sleep 0.1
  done
  wait "$TESTBED_STEP_PID" || status=$?
  TESTBED_STEP_PID=
  return $status
}

# Ends a bounded step that is still running (timed out, or the run was stopped).
_testbed_end_step() {
  [ -n "$TESTBED_STEP_PID" ] || return 0
  kill -9 "$TESTBED_STEP_PID" 2>/dev/null || true
  wait "$TESTBED_STEP_PID" 2>/dev/null || true
  TESTBED_STEP_PID=
}

# What a failed or hung step printed, indented, or that it printed nothing.
_testbed_say_output() {
  if [ -s "$1" ]; then
    echo "testbed:   it printed:" >&2
    tr -d '\r' <"$1" | sed 's/^/    /' >&2
  else
    echo "testbed:   it printed nothing" >&2
  fi
}

# _testbed_step <prefix> <seconds> <what> <runner-and-command...>: one bounded step,
# run once more after a failure or a hang (see the header). What the command printed
# (kept beside the prefix meanwhile) is shown for a try that failed or hung, and what
# still runs in the prefix for a try that hung.
_testbed_step() {
  local prefix=$1 seconds=${TESTBED_STEP_SECONDS:-$2} what=$3; shift 3
  local try status output=$prefix.step-output
  for try in 1 2; do
    status=0
    TESTBED_STEP_OUTPUT=$output _testbed_bounded "$seconds" "$@" || status=$?
    [ "$status" -eq 0 ] && { rm -f "$output"; return 0; }
    if [ "$status" -eq 124 ]; then
      echo "testbed: $what did not finish within $seconds s; still running in $prefix:" >&2
      _testbed_say_prefix_processes "$prefix"
    else
      echo "testbed: $what failed (status $status)" >&2
    fi
    _testbed_say_output "$output"
    echo "testbed: ending the Wine server of $prefix$([ "$try" = 1 ] && echo "; $what once more")" >&2
    _testbed_end_prefix "$prefix" "${TESTBED_RUNNER[@]}"
    _testbed_end_step
    : >"$output"
  done
  rm -f "$output"
  echo "testbed: $what failed twice in $prefix" >&2
  return 1
}

testbed_prepare_prefix() {
  local prefix=$1; shift
  testbed_pid_room
  local marks=(.tavro-ready .tavro-courier .tavro-no-debugger .tavro-z-volume) mark missing=
  [ -z "${TESTBED_PREFIX_DESKTOP:-}" ] || marks+=(.tavro-desktop-size .tavro-desktop)
  for mark in "${marks[@]}"; do [ -f "$prefix/$mark" ] || missing=1; done
  [ -n "$missing" ] || return 0
  local TESTBED_RUNNER=("$@")
  local wine=("$@" env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
  local start=$SECONDS
  if [ ! -f "$prefix/.tavro-ready" ]; then
    echo "testbed: preparing Wine prefix $prefix (once)" >&2
    # Afresh; a server of the prefix left by a run that died goes first.
    _testbed_end_prefix "$prefix" "$@"
    rm -rf "$prefix"
    mkdir -p "$prefix"
    _testbed_step "$prefix" 240 "wineboot -i" "${wine[@]}" wineboot -i || return 1
    _testbed_step "$prefix" 60 "the Wine server's end after wineboot" \
      "${wine[@]}" wineserver -w || return 1
    cp /usr/share/wine/fonts/{tahoma.ttf,tahomabd.ttf,marlett.ttf} \
      "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
    _testbed_step "$prefix" 90 "wine reg add (unmanaged windows)" "${wine[@]}" \
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f || return 1
    _testbed_step "$prefix" 60 "the Wine server's end after reg add" \
      "${wine[@]}" wineserver -w || return 1
    grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null ||
      { echo "testbed: prefix $prefix incomplete (no unmanaged windows)" >&2; return 1; }
    touch "$prefix/.tavro-ready"
  fi
  # A Wine prefix has no Courier New and draws it in a proportional face; the viewer's
  # overlay lays its tables out in that font's columns, so Liberation Mono stands in for
  # it, as fixed-pitch as the Windows font.
  _testbed_setting "$prefix" .tavro-courier "Courier New" user.reg \
    '"Courier New"="Liberation Mono"' \
    'HKCU\Software\Wine\Fonts\Replacements' /v "Courier New" /t REG_SZ /d "Liberation Mono" ||
    return 1
  # Wine starts its debugger for an unhandled exception, whose crash dialog waits on the
  # display until a test's time limit; with no debugger named the program ends at once.
  _testbed_setting "$prefix" .tavro-no-debugger "no crash debugger" system.reg '"Debugger"=""' \
    'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d "" ||
    return 1
  # Wine reads a drive's label and serial from the first sectors of its device. For Z:, the
  # machine's root, that is the root's block device, which a user (or root in a container)
  # may not open, and Wine then prints "Read access denied for device ..." at every volume
  # query (each Open dialog asks every drive). A device of zeros holds no file system, so
  # Wine takes the same defaults as before without a word.
  if [ ! -f "$prefix/.tavro-z-volume" ]; then
    head -c 65536 /dev/zero >"$prefix/z-volume" && ln -sfn ../z-volume "$prefix/dosdevices/z::" ||
      { echo "testbed: prefix $prefix incomplete (no device for Z:)" >&2; return 1; }
    touch "$prefix/.tavro-z-volume"
  fi
  # The programs in a Wine desktop of that size, where Wine alone decides which window is
  # active, as on a Windows desktop (see _netns_prepare_template).
  if [ -n "${TESTBED_PREFIX_DESKTOP:-}" ]; then
    _testbed_setting "$prefix" .tavro-desktop-size "the desktop's size" user.reg \
      "\"Default\"=\"$TESTBED_PREFIX_DESKTOP\"" \
      'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$TESTBED_PREFIX_DESKTOP" ||
      return 1
    _testbed_setting "$prefix" .tavro-desktop "a Wine desktop" user.reg '"Desktop"="Default"' \
      'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default || return 1
  fi
  echo "testbed: prefix $prefix ready after $((SECONDS - start)) s" >&2
}

# _testbed_setting <prefix> <mark> <what> <file> <line> <reg add arguments...>: one
# registry value of a test prefix, set once (also in a prefix prepared before it was
# added here) and then marked by <prefix>/<mark>; <line> is how it then stands in
# <file> (user.reg or system.reg). Runs in testbed_prepare_prefix, through its `wine`.
_testbed_setting() {
  local prefix=$1 mark=$2 what=$3 file=$4 line=$5; shift 5
  [ -f "$prefix/$mark" ] && return 0
  _testbed_step "$prefix" 90 "wine reg add ($what)" "${wine[@]}" wine reg add "$@" /f || return 1
  _testbed_step "$prefix" 60 "the Wine server's end after reg add" "${wine[@]}" wineserver -w ||
    return 1
  grep -qF -- "$line" "$prefix/$file" 2>/dev/null ||
    { echo "testbed: prefix $prefix incomplete (no $what)" >&2; return 1; }
  touch "$prefix/$mark"
}

# The server stays 60 s after its last client (`-p60`, number attached; `-p 60` would
# mean for ever). Started with its services in one step, so a retry starts both.
testbed_start_server() {
  local prefix=$1; shift
  testbed_pid_room
  local TESTBED_RUNNER=("$@")
  _testbed_step "$prefix" 120 "starting the Wine server and its services" \
    "$@" env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    sh -c 'wineserver -p60 && exec wine cmd /c exit'
}

testbed_stop() {
  # A wait for a lock (the run was stopped meanwhile) ends, so that it takes none.
  if [ -n "$TESTBED_LOCK_WAIT_PID" ]; then
    kill -9 "$TESTBED_LOCK_WAIT_PID" 2>/dev/null || true
    wait "$TESTBED_LOCK_WAIT_PID" 2>/dev/null || true
    TESTBED_LOCK_WAIT_PID=
  fi
  # A program beside the simulator ends with it (with_simulator.sh stops both at once).
  if [ -n "$TESTBED_SIM_PID" ]; then
    kill -TERM "$TESTBED_SIM_PID" 2>/dev/null || true
    wait "$TESTBED_SIM_PID" 2>/dev/null || true
    TESTBED_SIM_PID=
  fi
  if [ -n "$TESTBED_SIM_WORK" ]; then rm -rf "$TESTBED_SIM_WORK"; TESTBED_SIM_WORK=; fi
  # A preparation step still running (the run was stopped meanwhile) ends first, so that
  # it starts nothing after the server has gone.
  _testbed_end_step
  if [ -n "$TESTBED_PREFIX" ]; then
    WINEPREFIX=$TESTBED_PREFIX testbed_unlocked timeout -k 5 40 wineserver -k 2>/dev/null || true
    TESTBED_PREFIX=
  fi
  if [ -n "$TESTBED_XVFB_PID" ]; then
    # It removes its socket and lock files as it ends.
    kill "$TESTBED_XVFB_PID" 2>/dev/null || true
    local i
    for i in $(seq 50); do _testbed_alive "$TESTBED_XVFB_PID" || break; sleep 0.1; done
    kill -9 "$TESTBED_XVFB_PID" 2>/dev/null || true
    TESTBED_XVFB_PID=
  fi
  testbed_drop_lock TESTBED_LOCK_FD
  if [ -n "$TESTBED_STARTED" ]; then
    if [ -n "$TESTBED_SAVED_DISPLAY" ]; then export DISPLAY=$TESTBED_SAVED_DISPLAY; else unset DISPLAY; fi
    if [ -n "$TESTBED_SAVED_WINEPREFIX" ]; then export WINEPREFIX=$TESTBED_SAVED_WINEPREFIX; else unset WINEPREFIX; fi
    TESTBED_STARTED=
  fi
}

testbed_regsvr() {
  local path status=0 out
  out=$(mktemp)
  # Both steps in the background (_testbed_bounded), so that a signal is handled at once.
  if _testbed_bounded 60 sh -c 'winepath -w "$1" >"$2"' _ "$1" "$out"; then
    path=$(cat "$out")
    _testbed_bounded 120 wine regsvr32 /s "$path" && status=0 || status=$?
  else
    status=$?
  fi
  rm -f "$out"
  [ "$status" -eq 0 ] && return 0
  _testbed_end_step
  echo "testbed: regsvr32 of $1 failed (status $status) in $WINEPREFIX" >&2
  return 1
}

testbed_lock_loopback() {
  testbed_take_lock TESTBED_LOOPBACK_FD "${TESTBED_LOOPBACK_LOCK:-/tmp/tavro-loopback-tests.lock}" \
    900 "another run uses the simulator's loopback addresses"
}

testbed_start_link_bench() {
  trap testbed_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  testbed_lock_loopback || return 1
  testbed_start "$1/win/wineprefix" || return 1
  testbed_regsvr "$1/win/bin/VXCLink.dll"
}

testbed_with_simulator() {
  local build=$1; shift
  local sim_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do sim_args+=("$1"); shift; done
  shift
  local filter status=0
  TESTBED_SIM_WORK=$(mktemp -d)
  # In the background through a pipe, so that a signal's trap runs at once (testbed_stop
  # stops the run, which ends the program and the simulator).
  mkfifo "$TESTBED_SIM_WORK/output"
  { tr -d '\r' | { grep -v '^with_simulator.sh: ' || true; }; } <"$TESTBED_SIM_WORK/output" &
  filter=$!
  bash "$TESTBED_ROOT/tests/e2e/with_simulator.sh" "$build/host/bin/tavro-simulator" \
    "$TESTBED_SIM_WORK/sim" "${sim_args[@]}" -- "$TESTBED_ROOT/scripts/wine-run" "$@" \
    >"$TESTBED_SIM_WORK/output" &
  TESTBED_SIM_PID=$!
  wait "$TESTBED_SIM_PID" || status=$?
  TESTBED_SIM_PID=
  wait "$filter" || true
  rm -rf "$TESTBED_SIM_WORK"
  TESTBED_SIM_WORK=
  return $status
}
