# The viewer beside the editor, both started as run.sh starts them (the editor with its
# last profile), worked as a user works them: real key presses and clicks on the bed's
# display, X test input from outside (netns_x_input), which goes where the window
# system's focus is (a message posted to a window would go around it).
# tests/netns/viewer_driver.cpp (mode "beside") asks for each input and checks it: a
# click into the editor, then on the viewer's title bar; Alt+Enter to full screen, F1
# changing the help lines there, Alt+Enter back; the same after "Connect to VXC"'s
# message box (closed with Enter) and after a Browse cancelled with Escape; Escape
# ending the viewer, then the editor. Both programs must end with exit code 0, as run.sh
# reports them. Sourced by scripts/netns-test.sh.
. tests/testbed/checks.sh
sim_start \
  --controller "model=B,ip=10.213.1.11,mac=02:00:5e:10:00:01,name=Bay 1,part=VXC-B-2000" \
  --controller "model=A,ip=10.213.1.12,mac=02:00:5e:10:00:02,name=Bay 2,part=VXC-A-1000"
netns_regsvr "$NETNS_WIN_BIN/VXCLink.dll"
cp editor/examples/example.tavro "$NETNS_RUN/example.tavro"
netns_editor_profile "$NETNS_RUN/example.tavro"

netns_wine_job "$NETNS_WIN_BIN/TavroProfileEditor.exe" >"$NETNS_RUN/editor.log" 2>&1 &
editor_job=$!
netns_wine_job "$NETNS_WIN_BIN/TavroViewer.exe" >"$NETNS_RUN/viewer.log" 2>&1 &
viewer_job=$!

requests=$NETNS_RUN/x-input
netns_wine "$NETNS_WIN_BIN/viewer_driver.exe" beside "$(netns_win_path "$requests")" \
  "$(netns_win_path "$NETNS_RUN/example.tavro")" >"$NETNS_RUN/driver.log" 2>&1 &
driver=$!
netns_x_input "$requests" "$driver"
status=0
wait "$driver" || status=$?
tr -d '\r' <"$NETNS_RUN/driver.log"
netns_judge "viewer_driver beside" "$status" "$NETNS_RUN/driver.log" "beside: ok"

# The programs' own ends, as run.sh waits for them (bounded: the teardown ends the rest).
ended_with() {
  local job=$1 status=0
  for _ in $(seq 300); do _testbed_alive "$job" || break; sleep 0.1; done
  ! _testbed_alive "$job" || return 1
  wait "$job" || status=$?
  [ "$status" = 0 ]
}
check "the viewer's job ended with exit code 0" ended_with "$viewer_job"
check "the editor's job ended with exit code 0" ended_with "$editor_job"
checks_end
