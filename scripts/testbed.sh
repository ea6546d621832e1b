# Sourced by the test and run scripts: a private X display and Wine prefix.
#   testbed_start <prefix-dir>   start Xvfb on a free display, prepare the prefix
#                                (created once, then reused) and start its Wine server
#   testbed_stop                 stop what testbed_start started, and nothing else
# The prefix is initialised once: Tahoma and Marlett fonts for Windows-like dialog
# units, unmanaged windows (no window manager here), then kept for later runs.

testbed_start() {
  local prefix=$1
  TESTBED_XVFB_PID=
  # Xvfb picks a free display itself (-displayfd) and writes its number once it
  # accepts clients, so parallel runs never race for one.
  local numfile; numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  TESTBED_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [ -s "$numfile" ] && break
    kill -0 "$TESTBED_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  local n; n=$(tr -dc 0-9 <"$numfile"); rm -f "$numfile"
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; TESTBED_XVFB_PID=; return 1; }
  export DISPLAY=":$n"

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
  # Start the server and its services detached, so no helper inherits ctest's pipes.
  wineserver -p60 </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

testbed_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${TESTBED_XVFB_PID:-}" ]; then
    kill "$TESTBED_XVFB_PID" 2>/dev/null || true
    wait "$TESTBED_XVFB_PID" 2>/dev/null || true
    TESTBED_XVFB_PID=
  fi
}
