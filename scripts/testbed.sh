# Sourced by the test and run scripts: a private X display and Wine prefix.
#   testbed_start <prefix-dir>   start Xvfb on a free display, take the prefix's lock
#                                (another run on the same prefix is waited for),
#                                prepare the prefix (created once, then reused) and
#                                start its Wine server
#   testbed_stop                 stop what testbed_start started, and nothing else:
#                                its Xvfb and the Wine server of its own prefix; the
#                                caller's DISPLAY and WINEPREFIX come back. Safe to
#                                call twice, or without a start
#   testbed_regsvr <dll>         register an in-process COM server in the prefix;
#                                says so and fails when regsvr32 fails
#   testbed_lock_loopback        wait for the machine-wide lock of the tests that use
#                                fixed loopback addresses (the simulator's), held
#                                until the calling shell ends
# The prefix is initialised once: Tahoma and Marlett fonts for Windows-like dialog
# units, unmanaged windows (no window manager here), then kept for later runs.

TESTBED_XVFB_PID= TESTBED_PREFIX= TESTBED_SAVED_DISPLAY= TESTBED_SAVED_WINEPREFIX= TESTBED_STARTED=

testbed_start() {
  local prefix=$1
  testbed_stop
  TESTBED_STARTED=1
  TESTBED_SAVED_DISPLAY=${DISPLAY-} TESTBED_SAVED_WINEPREFIX=${WINEPREFIX-}

  # One run per prefix at a time: its Wine server is shared by whoever uses it.
  mkdir -p "$(dirname "$prefix")"
  exec {TESTBED_LOCK_FD}>"$prefix.lock"
  if ! flock -n "$TESTBED_LOCK_FD"; then
    echo "testbed: $prefix is in use by another run; waiting for it (15 min at most)" >&2
    flock -w 900 "$TESTBED_LOCK_FD" || { echo "testbed: gave up waiting for $prefix" >&2; return 1; }
  fi

  # Xvfb picks a free display itself (-displayfd) and writes its number once it
  # accepts clients, so parallel runs never race for one.
  local numfile; numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 \
    {TESTBED_LOCK_FD}>&- &
  TESTBED_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [ -s "$numfile" ] && break
    kill -0 "$TESTBED_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  local n; n=$(tr -dc 0-9 <"$numfile"); rm -f "$numfile"
  if [ -z "$n" ]; then
    echo "testbed: Xvfb did not start" >&2
    testbed_stop
    return 1
  fi
  export DISPLAY=":$n"

  TESTBED_PREFIX=$prefix
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$prefix/.tavro-ready" ]; then
    echo "preparing Wine prefix $prefix (once)"
    mkdir -p "$prefix"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    cp /usr/share/wine/fonts/{tahoma.ttf,tahomabd.ttf,marlett.ttf} "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.tavro-ready"
  fi
  _testbed_fixed_pitch_courier
  # Start the server and its services detached, so no helper inherits ctest's pipes.
  # The lock stays with this shell, not with the long-lived server.
  wineserver -p60 </dev/null >/dev/null 2>&1 {TESTBED_LOCK_FD}>&-
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# A Wine prefix has no Courier New and draws it in a proportional face; the viewer's
# overlay lays its tables out in that font's columns, so Liberation Mono stands in for
# it, as fixed-pitch as the Windows font. Once per prefix.
_testbed_fixed_pitch_courier() {
  [ -f "$WINEPREFIX/.tavro-courier" ] && return 0
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Courier New" /t REG_SZ \
    /d "Liberation Mono" /f </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.tavro-courier"
}

testbed_stop() {
  if [ -n "$TESTBED_PREFIX" ]; then
    WINEPREFIX=$TESTBED_PREFIX wineserver -k 2>/dev/null || true
    TESTBED_PREFIX=
  fi
  if [ -n "$TESTBED_XVFB_PID" ]; then
    kill "$TESTBED_XVFB_PID" 2>/dev/null || true
    wait "$TESTBED_XVFB_PID" 2>/dev/null || true
    TESTBED_XVFB_PID=
  fi
  if [ -n "${TESTBED_LOCK_FD:-}" ]; then
    exec {TESTBED_LOCK_FD}>&-
    TESTBED_LOCK_FD=
  fi
  if [ -n "$TESTBED_STARTED" ]; then
    if [ -n "$TESTBED_SAVED_DISPLAY" ]; then export DISPLAY=$TESTBED_SAVED_DISPLAY; else unset DISPLAY; fi
    if [ -n "$TESTBED_SAVED_WINEPREFIX" ]; then export WINEPREFIX=$TESTBED_SAVED_WINEPREFIX; else unset WINEPREFIX; fi
    TESTBED_STARTED=
  fi
}

testbed_regsvr() {
  local path
  path=$(winepath -w "$1" 2>/dev/null) && wine regsvr32 /s "$path" </dev/null >/dev/null 2>&1 && return 0
  echo "testbed: regsvr32 of $1 failed in $WINEPREFIX" >&2
  return 1
}

testbed_lock_loopback() {
  local lock=/tmp/tavro-loopback-tests.lock
  exec {TESTBED_LOOPBACK_FD}>"$lock"
  if ! flock -n "$TESTBED_LOOPBACK_FD"; then
    echo "testbed: another run uses the simulator's loopback addresses; waiting for it (15 min at most)" >&2
    flock -w 900 "$TESTBED_LOOPBACK_FD" || { echo "testbed: gave up waiting for $lock" >&2; return 1; }
  fi
}
