#!/usr/bin/env bash
# The main job's stops (scripts/run.sh): once both programs' windows are shown, the run
# is stopped three ways, as an operator stops it: both programs closed (WM_CLOSE, as the
# close box sends it), Ctrl-C (SIGINT to the run's process group, as the terminal sends
# it) and SIGTERM to run.sh alone. Each time run.sh must end within a bound with its
# status (0, 130, 143), print no line of a process ended by a signal ("Killed") and, once
# the programs have started, no line but its own (no program's complaint of a lost
# display), report exit code 0 for both programs when they were closed, run its Wine steps
# and programs outside its session (out of reach of the terminal's Ctrl-C) and end them
# before its display, and leave nothing behind: no process of its session, of its bed (its
# Xvfb above all, which runs in a session of its own) or of its Wine prefix, no namespace,
# no folder, no mount; and before the programs start, print no line of the build (its
# output goes to a log). Then a start whose registry write fails (a fake wine first in
# PATH, which says why) must say so with the command's own message, list no processes as
# if it hung, end non-zero and leave nothing either; a build that fails (a fake cmake)
# must have its output shown and end with its status; and a Ctrl-C during the build must
# end run.sh with 130 and no line of the build. Last, run.sh twice on a display of the
# caller's with a window manager, worked with real clicks and keys (X test input): the
# programs inside a Wine desktop that fits the display, the viewer to full screen and
# back by Alt+Enter beside the editor, F1 reaching it there, nothing left that takes the
# display's input, Escape ending the viewer and then the editor; the display stays.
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
# teardown). <record> holds the session of each Wine command that run.sh started (its
# bounded steps and its programs' jobs: record_sessions); of the processes there now, at
# least the two programs are found. Says what it found when it fails.
outside_session() {
  local id=$1 record=$2 pid programs inside= steps jobs
  for pid in $(prefix_pids "$id"); do
    [ "$(ps -o sid= -p "$pid" 2>/dev/null | tr -d ' ')" != "$id" ] ||
      inside+=" $pid ($(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | cut -c1-100))"
  done
  inside+=$(awk -v sid="$id" '$1 == sid { printf " (wine%s)", substr($0, length($1) + 1, 100) }' \
    "$record" 2>/dev/null)
  jobs=$(grep -c ' start /b /wait ' "$record" 2>/dev/null) || true
  steps=$(grep -vc ' start /b /wait ' "$record" 2>/dev/null) || true
  programs=$(for name in TavroProfileEditor.exe TavroViewer.exe; do
    _testbed_program_pids "$(bed "$1")/prefix" "$name"; done | wc -l)
  [ -z "$inside" ] || echo "    in run.sh's session:$inside"
  [ "${steps:-0}" -ge 1 ] && [ "${jobs:-0}" -ge 2 ] ||
    echo "    Wine commands recorded: ${steps:-0} of steps, ${jobs:-0} of jobs"
  [ "$programs" -ge 2 ] || echo "    the programs' processes found: $programs"
  [ -z "$inside" ] && [ "${steps:-0}" -ge 1 ] && [ "${jobs:-0}" -ge 2 ] && [ "$programs" -ge 2 ]
}
# record_sessions <record>: a wine first in PATH for run.sh that appends the session it
# runs in and its arguments to <record>, then runs Wine's.
record_sessions() {
  mkdir -p "$work/session-bin"
  cat >"$work/session-bin/wine" <<FAKE
#!/usr/bin/env bash
echo "\$(ps -o sid= -p \$\$ | tr -d ' ') \$*" >>"$1"
exec "$(command -v wine)" "\$@"
FAKE
  chmod +x "$work/session-bin/wine"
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
  local how=$1 expected=$2 log=$work/$1.log order=$work/$1.order sessions=$work/$1.sessions
  local status=0 id
  echo "== run.sh stopped by $how"
  record_sessions "$sessions"
  start_run "$log" PATH="$work/session-bin:$PATH"
  id=$run_pid
  # The build is done; a fresh bed template takes tens of seconds more.
  if ! within 300 both_shown; then
    sed 's/^/  | /' "$log"
    check "both programs' windows were shown" false
    end_run
    return
  fi
  check "the run's Wine steps and programs are in sessions of their own" outside_session "$id" "$sessions"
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

# Each failed try's report (_testbed_step), from its "failed" line to the end of the
# prefix's Wine server, holds only what the command printed: the fake's one line.
only_output() {
  awk '/^testbed: .* failed \(status [0-9]+\)$/ { tries++; inside = 1; next }
       /^testbed: ending the Wine server of / { inside = 0 }
       inside && !/^testbed:   it printed:$/ && $0 != "    reg add refused" { bad = 1 }
       END { exit !(tries && !bad) }' "$1"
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
  check "no list of what still runs, for a step that failed at once" only_output "$log"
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

# ---- run.sh on a display of the user's, with a window manager ----

# Every X call on the test's display is bounded, and fails when its tool does.
on_own() { DISPLAY=$own timeout -k 5 20 "$@" </dev/null 2>/dev/null; }
# The id of the first window whose title starts with <title>, or nothing; false when
# xwininfo fails. (The tools' output is read whole, so that no pipe ends a tool early.)
own_window() {
  local tree; tree=$(on_own xwininfo -root -tree) || return 1
  awk -v title="\"$1" 'index($0, title) && !id { id = $1 } END { print id }' <<<"$tree"
}
# <id>: "<map state> <width> <height> <x> <y>" (x and y on the display).
own_geometry() {
  on_own xwininfo -id "$1" | awk '$1 == "Map" { state = $3 } $1 == "Width:" { w = $2 }
    $1 == "Height:" { h = $2 } /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    END { if (!state || !w) exit 1; print state, w, h, x, y }'
}
# Not iconic, as xprop reads it (a window without WM_STATE, such as one inside the
# desktop, is not); false when xprop fails.
not_iconic() {
  local state; state=$(on_own xprop -id "$1" WM_STATE) && ! grep -q "window state: Iconic" <<<"$state"
}
# The desktop is one of openbox's clients, and it and its frame lie inside the display.
desktop_fits() {
  local state w h x y left right top bottom clients
  read -r state w h x y < <(own_geometry "$desktop") || return 1
  read -r left right top bottom < <(on_own xprop -id "$desktop" _NET_FRAME_EXTENTS |
    sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ,) || return 1
  clients=$(on_own xprop -root _NET_CLIENT_LIST) || return 1
  echo "    the Wine desktop: ${w}x$h at $x,$y, its frame $left,$right,$top,$bottom"
  grep -qE "(#|,) $desktop(,|\$)" <<<"$clients" && [ "$state" = IsViewable ] &&
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
    [ $((x + w + right)) -le "${own_size%x*}" ] && [ $((y + h + bottom)) -le "${own_size#*x}" ]
}
# Both programs' windows shown inside the Wine desktop. A program's window is there
# unmapped for a while before it shows (the editor's for over a second, while it loads its
# profile), and a window that shows activates itself: a click before that is overruled.
programs_inside() {
  local id info
  desktop=$(own_window "Default - Wine desktop") editor=$(own_window "Wyn - Tavro Profile Editor")
  viewer=$(own_window "Tavro Viewer")
  [ -n "$desktop" ] && [ -n "$editor" ] && [ -n "$viewer" ] || return 1
  for id in "$editor" "$viewer"; do
    info=$(on_own xwininfo -children -id "$id") && grep -qF "Parent window id: $desktop " <<<"$info" &&
      info=$(own_geometry "$id") && [[ $info == "IsViewable "* ]] || return 1
  done
}
# Real input on the display, as the user gives it (X test input).
own_click() { on_own xdotool mousemove "$1" "$2" click 1 && sleep 0.5; }
own_key() { on_own xdotool key "$1"; }
# The viewer is viewable, not iconic, and neither is the desktop; and it has <width>
# <height> <x> <y>, or ("full <width> <height>") it is larger than that and fills the
# desktop's window, as the display shows it (a desktop larger than what the window
# manager lets its window show would reach past it).
viewer_is() {
  local state w h x y dstate dw dh dx dy
  read -r state w h x y < <(own_geometry "$viewer") &&
    read -r dstate dw dh dx dy < <(own_geometry "$desktop") || return 1
  [ "$state" = IsViewable ] && not_iconic "$viewer" && not_iconic "$desktop" || return 1
  if [ "$1" = full ]; then
    [ "$w" -gt "$2" ] && [ "$h" -gt "$3" ] && [ "$w $h $x $y" = "$dw $dh $dx $dy" ]
  else
    [ "$w $h $x $y" = "$*" ]
  fi
}
# A picture of the viewer's window as the display shows it, into <file>.
viewer_shot() {
  local state w h x y
  read -r state w h x y < <(own_geometry "$viewer") &&
    on_own import -window root -crop "${w}x$h+$x+$y" +repage "$1"
}
# A picture of the viewer's window, once it is drawn (not mostly black) and two pictures
# 300 ms apart agree (60 s at most).
viewer_picture() {
  local last=$work/last.png
  rm -f "$last"
  for _ in $(seq 120); do
    viewer_shot "$1" || return 1
    if [ -f "$last" ] && [ "$(differing "$last" "$1")" = 0 ] &&
       [ "$(on_own convert "$1" -format '%[fx:mean > 0.05]' info:)" = 1 ]; then
      return 0
    fi
    mv -f "$1" "$last"
    sleep 0.3
  done
  return 1
}
# The number of pixels in which two pictures differ (ImageMagick may print it as 1.2e+06),
# or -1 when they cannot be compared (pictures of other sizes, a missing file).
differing() {
  timeout -k 5 20 compare -metric AE "$1" "$2" null: 2>&1 </dev/null |
    awk '$1 ~ /^[0-9][0-9.e+]*$/ { printf "%d\n", $1; n = 1 } END { if (!n) print -1 }'
}
# now_differs <picture> <op> <count>: within 60 s, a picture of the viewer's window
# differs from <picture> in <op> <count> pixels; the count into $differ.
now_differs() {
  local now=$work/now.png
  for _ in $(seq 200); do
    viewer_shot "$now" || return 1
    differ=$(differing "$1" "$now")
    [ "$differ" "$2" "$3" ] && return 0
    sleep 0.1
  done
  return 1
}
# F1 hides the help lines (the picture changes) and F1 shows them again.
f1_toggles() {
  local shown=$work/shown.png differ changed
  viewer_picture "$shown" && own_key F1 || return 1
  now_differs "$shown" -ge 500 || { echo "    F1 changed $differ pixels"; return 1; }
  changed=$differ
  own_key F1 || return 1
  now_differs "$shown" -eq 0 || { echo "    F1 changed $changed pixels; F1 again left $differ"; return 1; }
  echo "    F1 changed $changed pixels; F1 again brought the picture back"
}
# The window under the pointer, on the display's top level, is one that draws.
under_pointer_draws() {
  local where id info
  where=$(on_own xdotool getmouselocation --shell) && id=$(sed -n 's/^WINDOW=//p' <<<"$where") &&
    [ -n "$id" ] && info=$(on_own xwininfo -id "$id") || return 1
  grep -q "Class: InputOutput" <<<"$info" ||
    { echo "    under the pointer: $(grep -E 'xwininfo|Class' <<<"$info")"; return 1; }
}
# The viewer's window and its process are gone.
viewer_gone() {
  local tree; tree=$(on_own xwininfo -root -tree) || return 1
  ! grep -qF '"Tavro Viewer"' <<<"$tree" &&
    [ -z "$(_testbed_program_pids "$(bed "$run_pid")/prefix" TavroViewer.exe)" ]
}

# <a> lies above <b> among the desktop's windows (xwininfo lists the top-most first).
above() {
  local list; list=$(on_own xwininfo -children -id "$desktop") || return 1
  awk -v a="$1" -v b="$2" '($1 == a || $1 == b) && !first { first = $1 } END { exit first != a }' \
    <<<"$list"
}
# The points to click: a blank one of the editor's grid below its rows, and one of the
# viewer's title bar, each where no other window covers it (the editor clicked first).
pick_editor_point() {
  editor_point=$(visible_point "$editor" "$viewer" 100,250 300,250 500,250 700,250 100,330 \
    300,330 500,330 700,330)
}
pick_title_point() {
  local state w h x y i
  read -r state w h x y < <(own_geometry "$viewer") || return 1
  title_point=$(visible_point "$viewer" "$editor" $(for i in $(seq 120 40 760); do echo $((w - i)),10; done))
}
# visible_point <window> <other> <dx,dy>...: the first of the points (relative to the
# window's top left) where the window shows, not covered by the other; "x y" on the display.
visible_point() {
  local window=$1 other=$2 state w h x y ow oh ox oy point px py top=0; shift 2
  read -r state w h x y < <(own_geometry "$window") &&
    read -r state ow oh ox oy < <(own_geometry "$other") || return 1
  above "$window" "$other" && top=1
  for point in "$@"; do
    px=$((x + ${point%,*})) py=$((y + ${point#*,}))
    if [ "$top" = 1 ] || [ "$px" -lt "$ox" ] || [ "$px" -ge $((ox + ow)) ] ||
       [ "$py" -lt "$oy" ] || [ "$py" -ge $((oy + oh)) ]; then
      echo "$px $py"
      return 0
    fi
  done
  return 1
}

# With TAVRO_UPDATE_SCREENSHOTS=1, the first run's display at half its size replaces
# docs/screenshots/own-display.png.
own_screenshot() {
  [ "$1" = 1 ] && [ "${TAVRO_UPDATE_SCREENSHOTS:-}" = 1 ] || return 0
  on_own import -window root "$work/own-display.png" &&
    timeout -k 5 60 convert "$work/own-display.png" -resize 50% -strip \
      "$root/docs/screenshots/own-display.png" && echo "    updated docs/screenshots/own-display.png"
}

# A check whose failure ends the run's steps: false when it failed.
step() { local before=$failed; check "$@"; [ "$failed" = "$before" ]; }

# One run.sh on the display: both programs shown inside a Wine desktop that fits the
# display; a click into the editor, then on the viewer's title bar; Alt+Enter to full
# screen (filling the desktop, larger than its window, viewable, not iconic, and so still
# 2 s later), F1 there, Alt+Enter back; nothing that takes the display's input over the
# editor; Escape ending the viewer, then the editor (clicked, Escape), and run.sh ending
# with both exit codes 0. A step that fails ends the run there.
own_display_run() {
  local round=$1 log=$work/own-display-$1.log status=0 id desktop editor viewer
  local state w h x y editor_point title_point before=$failed steps_held=1
  echo "== run.sh on a display with a window manager, run $round"
  start_run "$log" DISPLAY="$own"
  id=$run_pid
  {
    step "both programs are shown inside a Wine desktop" within 300 programs_inside &&
    step "  which openbox manages and which fits the display with its frame" desktop_fits &&
    read -r state w h x y < <(own_geometry "$viewer") &&
    step "  a blank point of the editor shows" pick_editor_point &&
    own_click $editor_point &&
    step "  and, the editor clicked there ($editor_point), a point of the viewer's title bar" \
      pick_title_point &&
    own_click $title_point &&
    own_screenshot "$round" &&
    on_own xdotool mousemove $((x + w / 2)) $((y + h / 2)) &&
    own_key alt+Return &&
    step "Alt+Enter: the viewer fills the desktop, larger than its ${w}x$h window, viewable, not iconic" \
      within 60 viewer_is full "$w" "$h" &&
    sleep 2 &&
    step "  and so it stays" viewer_is full "$w" "$h" &&
    step "  F1 there changes its picture, and F1 again brings it back" f1_toggles &&
    own_key alt+Return &&
    step "Alt+Enter again: the viewer is back at ${w}x$h at $x,$y" \
      within 60 viewer_is "$w" "$h" "$x" "$y" &&
    on_own xdotool mousemove $editor_point &&
    step "  over the editor, the window under the pointer draws (no input-only window)" \
      under_pointer_draws &&
    on_own xdotool mousemove $((x + w / 2)) $((y + h / 2)) &&
    own_key Escape &&
    step "Escape ends the viewer" within 60 viewer_gone &&
    own_click $editor_point &&
    own_key Escape
  } || {
    [ "$failed" != "$before" ] || check "the X input on the display was given" false
    echo "    the viewer: $(own_geometry "$viewer"), the editor: $(own_geometry "$editor")"
    kill -TERM "$run_pid"
    steps_held=
  }
  await_end 60 "$id"
  sed 's/^/  | /' "$log"
  if [ -n "$steps_held" ]; then
    check "the editor closed by Escape: run.sh ended with status 0 (status $status)" [ "$status" = 0 ]
    check "  it said where the programs open" grep -qF "run.sh: the editor and the viewer open on $own" "$log"
    check "  both programs ended with exit code 0" \
      grep -qxF "run.sh: the editor ended (exit code 0)" "$log"
    check "  (the viewer)" grep -qF "run.sh: the viewer ended (exit code 0)" "$log"
    check "  no line but run.sh's own" only_own_lines "$log"
  fi
  nothing_left "$id"
  run_pid=$id
  end_run
}

# run.sh twice on the caller's own display, one with a window manager (openbox on an
# Xvfb of this test, 1600x1000, less high than the private display's 1280x1024), which
# outlives both runs.
own_display() {
  local saved=${DISPLAY-} own own_size=1600x1000
  TESTBED_SCREEN=$own_size testbed_start_xvfb own_xvfb "$work/own-xvfb.log" ||
    { check "an X server for the test" false; return; }
  own=$DISPLAY
  if [ -n "$saved" ]; then export DISPLAY=$saved; else unset DISPLAY; fi
  DISPLAY=$own setsid openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
  own_wm=$!
  within 30 eval 'on_own xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { check "openbox runs on $own" false; return; }
  own_display_run 1
  own_display_run 2
  check "the display and its window manager are still there" bash -c \
    'kill -0 "$1" && kill -0 "$2" && timeout -k 5 20 xwininfo -display "$3" -root >/dev/null' _ \
    "$own_xvfb" "$own_wm" "$own"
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
