#!/usr/bin/env bash
# The checks' click on the editor (x_click_editor of display_input.sh) against a scripted
# display: each click on the editor taken, undone by the Wine desktop (the viewer's title
# bar still active, the X focus on the editor's window) or without effect, as each case
# says. An undone click is given once more, said and counted; a second one undone too is
# status 3; a click without effect is status 1, not counted; the viewer is shown active
# first when the start left the editor in front; a point that the viewer covers is not
# clicked. The layout is a 1024x768 display's, where the viewer covers most of the editor.
#   tests/testbed/click_editor_test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/testbed/checks.sh"
. "$root/tests/testbed/display_input.sh"
work=$(mktemp -d /tmp/tavro-click-editor-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

x_desktop=0x100 x_editor=0x200 x_viewer=0x300
declare -A geometry=([0x200]="907 537 1 22" [0x300]="900 600 62 93")
# The scripted display: its stacking, the window whose title bar shows it active, the X
# focus, what the next clicks on the editor do, and every click given, by window.
s_top= s_active= s_focus= outcomes=() clicks=

_inside() {
  local w h x y; read -r w h x y <<<"${geometry[$1]}"
  [ "$2" -ge "$x" ] && [ "$2" -lt $((x + w)) ] && [ "$3" -ge "$y" ] && [ "$3" -lt $((y + h)) ]
}
_click() {
  local under=$x_editor outcome
  { [ "$s_top" = "$x_viewer" ] || ! _inside "$x_editor" "$1" "$2"; } && _inside "$x_viewer" "$1" "$2" &&
    under=$x_viewer
  _inside "$under" "$1" "$2" || return 0
  clicks+="${clicks:+ }$([ "$under" = "$x_viewer" ] && echo viewer || echo editor)"
  if [ "$under" = "$x_viewer" ]; then
    s_top=$x_viewer s_active=$x_viewer s_focus=$x_viewer
    return 0
  fi
  outcome=${outcomes[0]:-none}
  outcomes=("${outcomes[@]:1}")
  case $outcome in
    taken) s_top=$x_editor s_active=$x_editor s_focus=$x_editor ;;
    undone) s_top=$x_editor s_active=$x_viewer s_focus=$x_editor ;;
  esac
}
x_call() {
  case "$1 $2" in
    "xdotool mousemove") _click "$3" "$4" ;;
    "xdotool getwindowfocus") echo $((s_focus)) ;;
    "xwininfo -children") printf '     %s "top"\n     %s "below"\n' "$s_top" \
      "$([ "$s_top" = "$x_viewer" ] && echo "$x_editor" || echo "$x_viewer")" ;;
    "xwininfo -id")
      local w h x y; read -r w h x y <<<"${geometry[$3]}"
      printf 'Absolute upper-left X:  %s\nAbsolute upper-left Y:  %s\nWidth: %s\nHeight: %s\nMap State: IsViewable\n' \
        "$x" "$y" "$w" "$h" ;;
    *) return 1 ;;
  esac
}
# The title bars as the display draws them; the scripted display settles at once.
x_shows_active() { [ "$s_active" = "$1" ]; }
x_activation_left() { [ "$s_active" != "$1" ]; }
within() { shift; "$@"; }
sleep() { :; }

# click_case <name> <active at the start> <point> <status> <undone> <clicks> <outcome>...
click_case() {
  local name=$1 start=$2 point=$3 want="$4 $5 ${6:-none}" undone=$5 status=0 said got
  shift 6
  s_top=$start s_active=$start s_focus=$start outcomes=("$@") clicks= x_undone=0
  x_click_editor ${point/,/ } >"$work/said" || status=$?
  said=$(cat "$work/said") got="$status $x_undone ${clicks:-none}"
  check "$name: status, undone, clicks: $want" [ "$got" = "$want" ]
  [ "$got" = "$want" ] || echo "    got $got; said: $said"
  [ "$undone" = 0 ] || check "  and it says so" grep -qF "was undone" <<<"$said"
}

echo "== the checks' click on the editor, against a scripted display"
#          name                                    start      point   status undone clicks   outcomes
click_case "taken at once"                         $x_viewer  31,272  0      0      "editor"             taken
click_case "undone, then taken"                    $x_viewer  31,272  0      1      "editor editor"      undone taken
click_case "undone twice"                          $x_viewer  31,272  3      1      "editor editor"      undone undone
click_case "without effect"                        $x_viewer  31,272  1      0      "editor"             none
click_case "the editor in front at the start"      $x_editor  31,272  0      0      "viewer editor"      taken
click_case "a point that the viewer covers"        $x_viewer  101,272 1      0      ""                    taken
checks_end
