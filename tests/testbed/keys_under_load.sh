#!/usr/bin/env bash
# Keys on a busy machine: scripts/run.sh's two programs worked as a user works them, with
# real clicks and keys (X test input), while this check keeps every core busy: two busy
# loops per core and a loop that keeps starting Wine programs in a prefix of its own.
# On a display with a window manager (openbox on an Xvfb of this check, 1366x768) and on
# the private display, <tries> times each:
#   click then key: the editor clicked and, once the viewer's title bar shows it
#     inactive where it shows, the viewer's 3D view where the editor does not cover it;
#     once the viewer's title bar shows it active and its picture has settled, the
#     pointer goes over the editor and F1 must change the viewer's picture (keys go to
#     the active window, not to the one under the pointer), F1 again bring it back;
#   the editor's keys after a click: the viewer's 3D view clicked and, once its title
#     bar shows it active, the Time cell of the editor's first row; once the viewer shows
#     itself inactive and the editor's title bar shows it active, Tab must move the focus
#     to the row's X cell, whose text it selects;
#   the full-screen round trip beside the editor: the same clicks as click then key, the
#     second on the viewer's title bar; once it shows active, Alt+Enter must bring the
#     viewer to full screen and, once its picture there has settled, Alt+Enter back to its
#     window.
# Each wait is for what a user sees (60 s at most); a try whose click or key had no effect
# by then is lost. A click on the editor that the Wine desktop undid is given once more,
# as the README tells a user (x_click_editor), and counted; a try whose second click is
# undone too fails as well. For each lost or failed try the check says where the keys
# go: the window that has the X focus and, as the programs see it (window_probe), the
# foreground window and each program's active and focus windows. Then, the viewer clicked
# as in a try, Escape ends it, the editor is clicked and Escape ends it, and run.sh must
# end with 0. Prints each figure and "N passed, N failed".
#   tests/testbed/keys_under_load.sh [build-dir [tries]]     (default: build, 20)
# Needs root and an existing build; takes 40 minutes or more, and is not a step of
# scripts/test.sh (docs/testing.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tries=${2:-20}
[ "$(id -u)" = 0 ] || { echo "keys_under_load: needs root (network namespaces)" >&2; exit 1; }

. "$root/scripts/netns.sh"
. "$root/tests/testbed/checks.sh"
. "$root/tests/testbed/display_input.sh"
. "$root/tests/testbed/run_session.sh"
work=$(mktemp -d /tmp/tavro-keys-under-load.XXXXXX)
own_xvfb= own_wm= load_pids=() load_prefix=$work/load-prefix

# ---- the load ----

# Each busy loop and the Wine loop in a process group of its own, killed when this check
# ends, however it ends (their parent-death signal). The Wine loop's prefix is an overlay
# of the bed's template, mounted in a mount namespace of the loop's own, so that it goes
# with the loop's last process; it has no network.
load_start() {
  local i
  for i in $(seq $((2 * $(nproc)))); do
    setsid setpriv --pdeathsig KILL sh -c 'while :; do :; done' </dev/null >/dev/null 2>&1 &
    load_pids+=($!)
  done
  mkdir -p "$work/load-upper" "$work/load-work" "$load_prefix"
  setsid setpriv --pdeathsig KILL unshare --mount --net env -u DISPLAY WINEPREFIX="$load_prefix" \
    WINEDEBUG=-all sh -c 'mount -t overlay overlay -o "lowerdir=$1,upperdir=$2,workdir=$3" \
      "$WINEPREFIX" || exit 1
      while kill -0 "$4" 2>/dev/null; do timeout -k 5 60 wine cmd /c exit; done' _ \
    "$build/win/wineprefix-netns" "$work/load-upper" "$work/load-work" $$ \
    </dev/null >/dev/null 2>&1 &
  load_pids+=($!)
}
load_stop() {
  local pid
  for pid in "${load_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  load_pids=()
  _testbed_end_prefix "$load_prefix"
}

trap 'end_run; load_stop; kill $own_wm $own_xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- the tries ----

viewer_full() { x_viewer_is full $window_geometry; }
viewer_back() { x_viewer_is $window_geometry; }
# The viewer clicked at <x> <y>; then its title bar shows it active.
click_viewer() {
  x_click "$1" "$2" || return 2
  within 60 x_shows_active "$x_viewer" "$x_editor" ||
    { echo "    the viewer's title bar did not show it active"; return 1; }
}
# The editor clicked and, once the viewer shows itself inactive (a busy machine draws a
# title bar afresh late), the viewer at <x> <y>. (The editor's own title bar can show it
# inactive while it is active, when both programs activated themselves at once at the
# start.) Status 3: the click on the editor was undone twice.
activate_viewer() {
  click_editor $editor_point || return
  click_viewer "$1" "$2"
}
# x_click_editor at <x> <y>, saying so when the viewer did not show itself inactive.
click_editor() {
  local status=0
  x_click_editor "$1" "$2" || status=$?
  [ "$status" != 1 ] || echo "    the viewer did not show itself inactive"
  return "$status"
}

click_then_key() {
  local picture=$work/before.png
  activate_viewer $view_point || return
  x_picture "$x_viewer" "$picture" && x_move $editor_point && x_key F1 || return 2
  x_differs_within 60 "$x_viewer" "$picture" -ge 500 || return 1
  x_key F1 && x_differs_within 60 "$x_viewer" "$picture" -eq 0 ||
    { echo "    F1 again did not bring the picture back"; return 1; }
}

# The editor's keys after a click: the viewer, then the Time cell of the editor's first
# row; once the editor's title bar shows it active, Tab moves the focus to the X cell,
# selecting its text.
editor_keys() {
  local picture=$work/cell.png
  click_viewer $view_point || return
  click_editor $time_point || return
  within 60 x_shows_active "$x_editor" "$x_viewer" ||
    { echo "    the editor's title bar did not show it active"; return 1; }
  x_picture "$x_editor:$x_cell" "$picture" && x_key Tab || return 2
  x_differs_within 60 "$x_editor:$x_cell" "$picture" -ge 100 ||
    { echo "    Tab changed $x_differ pixels of the next cell"; return 1; }
}

full_screen_round_trip() {
  local picture=$work/full.png
  activate_viewer $title_point || return
  x_move $centre && x_key alt+Return || return 2
  within 60 viewer_full || { echo "    Alt+Enter did not bring the viewer to full screen"; return 1; }
  x_picture "$x_viewer" "$picture" && x_key alt+Return || return 2
  within 60 viewer_back || { echo "    Alt+Enter did not bring the viewer back to its window"; return 1; }
}
# After a lost try the viewer may still be in full screen, active, with the X focus on
# another window, which no click on it mends: the X focus is given to it from outside,
# so that the next try starts as every try does.
back_to_window() {
  viewer_back && return 0
  x_call xdotool windowfocus "$x_viewer" && x_key alt+Return && within 60 viewer_back
}

# tries_of <name> <function>: its figure into the output; the count of tries whose click
# or key was lost into $lost, of the clicks on the editor that were undone into
# $x_undone, of the tries whose click on the editor was undone twice into $undone_twice.
tries_of() {
  local name=$1 try held=0 status
  lost=0 undone_twice=0 x_undone=0
  for try in $(seq "$tries"); do
    status=0
    "$2" || status=$?
    case $status in
      0) held=$((held + 1)) ;;
      1) lost=$((lost + 1)); echo "    try $try of $name: lost"; x_where_keys_go
         [ "$2" != full_screen_round_trip ] || back_to_window || true ;;
      3) undone_twice=$((undone_twice + 1))
         echo "    try $try of $name: the click on the editor was undone twice"; x_where_keys_go ;;
      *) echo "    try $try of $name: the input could not be given (an X call failed)"; return 1 ;;
    esac
  done
  echo "    $name: $held of $tries held; clicks on the editor undone and given again: $x_undone;" \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
}
# The figures of one kind of try as checks.
tries_checked() {
  local lost=0 undone_twice=0
  tries_of "$1" "$2" || lost=input
  local undone=$x_undone
  check "every try of $1 held ($lost lost)" [ "$lost" = 0 ]
  check "  no click on the editor was undone twice ($undone_twice; $undone once)" \
    [ "$undone_twice" = 0 ]
}

# The end as a user gives it: the viewer made active as in a try and Escape; once the
# viewer has gone, the editor, then the only window, clicked and, once its title bar
# shows it active, Escape.
viewer_ended() {
  local tree; tree=$(x_call xwininfo -root -tree) && ! grep -qF '"Tavro Viewer"' <<<"$tree"
}
end_programs() {
  local status=0
  activate_viewer $view_point || status=$?
  [ "$status" = 0 ] || { echo "    the viewer was not shown active (status $status)"; x_where_keys_go; }
  x_move $centre && x_key Escape || return 2
  within 60 viewer_ended || { echo "    Escape did not end the viewer"; x_where_keys_go; return 1; }
  x_click $editor_point || return 2
  within 60 x_shows_active "$x_editor" "$x_editor" ||
    echo "    the editor's title bar did not show it active"
  x_key Escape
}

# The Time and X cells of the editor's first row, from its window's top left, as the bed's
# prefix draws the dialog: a point inside the one, the part of the window that the other
# fills.
kTimeCell=84,69 kXCell=40x20+141+59

# keys_on <what> [DISPLAY=...]: run.sh started as a terminal starts it, worked as above.
keys_on() {
  local what=$1 log=$work/run.log status=0 state w h x y
  local x_desktop x_editor x_viewer x_point editor_point view_point title_point time_point x_cell
  local centre window_geometry
  shift
  echo "== run.sh on $what, beside two busy loops per core and a loop of Wine programs"
  start_run "$log" "$@"
  for _ in $(seq 600); do [ -s "$(bed)/display" ] || [ -n "${x_display:-}" ] && break; sleep 0.5; done
  [ -n "$*" ] || x_display=":$(tr -dc 0-9 <"$(bed)/display" 2>/dev/null)"
  if ! check "both programs are shown inside a Wine desktop" within 300 x_programs_inside ||
     ! check "  a blank point of the editor shows" x_editor_point; then
    sed 's/^/  | /' "$log"
    end_run
    return
  fi
  editor_point=$x_point x_cell=$kXCell
  read -r state w h x y < <(x_geometry "$x_viewer") || true
  window_geometry="$w $h $x $y" centre="$((x + w / 2)) $((y + h / 2))"
  if ! { x_click $editor_point && x_view_point && view_point=$x_point && x_title_point &&
         title_point=$x_point && _x_visible_point "$x_editor" "$x_viewer" $kTimeCell &&
         time_point=$x_point; }; then
    check "  points of the viewer's 3D view and title bar and the editor's Time cell show" false
    end_run
    return
  fi
  # The load from here on: the start before it is a start on a quiet machine.
  load_start
  tries_checked "click then key" click_then_key
  tries_checked "the editor's keys after a click" editor_keys
  tries_checked "the full-screen round trip" full_screen_round_trip
  load_stop
  end_programs || true
  if within 60 eval '! kill -0 $run_pid 2>/dev/null'; then
    wait "$run_pid" || status=$?
  else
    status=timeout
    x_where_keys_go
  fi
  run_pid=
  sed 's/^/  | /' "$log"
  check "Escape ended both programs: run.sh ended with 0 (status $status)" [ "$status" = 0 ]
}

x_start_with_openbox 1366x768 "$work" || { echo "no display with openbox for the check" >&2; exit 1; }
keys_on "a display of 1366x768 with openbox" DISPLAY="$x_display"
kill "$own_wm" "$own_xvfb" 2>/dev/null || true
own_wm= own_xvfb= x_display=
keys_on "the private display"
checks_end
