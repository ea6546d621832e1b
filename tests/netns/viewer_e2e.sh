# The viewer end to end, under Wine in pc against two simulated controllers in lan
# (tests/netns/viewer_driver.cpp checks every step and the simulator's records):
#  1. the real TavroViewer.exe: the start-up picture (not connected, help lines and
#     panel), "Connect to VXC" before any Browse, full screen covering the display and
#     back after its message box, Browse with the dialog owned by the viewer, the VXC-B
#     controller picked and polled once a frame, no polls while a dialog is open, Cancel
#     keeping the link, full screen and back after it, Escape with exit code 0;
#  2. the viewer's code in the driver, connected while the profile editor streams the
#     example profile to the same controller: the model takes the joints of the
#     streamed poses; the picture of a live pose with the details (F12); Escape, exit
#     code 0 and the link disconnected.
# Each run of the driver is judged by its verdict line, printed after all its checks
# (netns_judge): under load the Wine server may kill the driver while it leaves.
# With TAVRO_UPDATE_SCREENSHOTS=1 the pictures replace docs/screenshots/viewer-help.png
# and viewer-live.png. Sourced by scripts/netns-test.sh.
sim_start \
  --controller "model=B,ip=10.213.1.11,mac=02:00:5e:10:00:01,name=Bay 1,part=VXC-B-2000" \
  --controller "model=A,ip=10.213.1.12,mac=02:00:5e:10:00:02,name=Bay 2,part=VXC-A-1000" \
  --record "$NETNS_RUN/record.log" --record-reads "$NETNS_RUN/reads.log"
netns_regsvr "$NETNS_WIN_BIN/VXCLink.dll"
cp editor/examples/example.tavro "$NETNS_RUN/example.tavro"

driver=$NETNS_WIN_BIN/viewer_driver.exe
geometry=$NETNS_RUN/viewer.geometry  # WxH+X+Y, written by the driver for each picture

# Runs the driver with its arguments, taking the pictures it asks for in turn.
drive() {
  local log=$1 mode=$2
  shift 2
  netns_wine "$driver" "$mode" "$@" >"$log" 2>&1 &
  local pid=$! picture status=0
  for picture in "${pictures[@]}"; do netns_screenshot "$geometry" "$pid" "$picture"; done
  wait "$pid" || status=$?
  tr -d '\r' <"$log"
  netns_judge "viewer_driver $mode" "$status" "$log" "$mode: ok"
}

pictures=("$NETNS_RUN/viewer-help.png")
drive "$NETNS_RUN/program.log" program "$(netns_win_path "$NETNS_WIN_BIN/TavroViewer.exe")" \
  "$(netns_win_path "$NETNS_RUN/reads.log")" "$(netns_win_path "$geometry")"

pictures=("$NETNS_RUN/viewer-live.png")
drive "$NETNS_RUN/live.log" live "$(netns_win_path "$NETNS_WIN_BIN/TavroProfileEditor.exe")" \
  "$(netns_win_path "$NETNS_RUN/example.tavro")" "$(netns_win_path "$NETNS_RUN/record.log")" \
  "$(netns_win_path "$geometry")"

for picture in viewer-help viewer-live; do test -s "$NETNS_RUN/$picture.png"; done
if [ "${TAVRO_UPDATE_SCREENSHOTS:-}" = 1 ]; then
  mkdir -p docs/screenshots
  for picture in viewer-help viewer-live; do
    convert "$NETNS_RUN/$picture.png" -strip "docs/screenshots/$picture.png"
    echo "updated docs/screenshots/$picture.png"
  done
fi
