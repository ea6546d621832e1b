# The "Select Controller" dialog under Wine in pc against four simulated controllers in
# lan (as tests/netns/selection_dialog_test.cpp lists them). Sourced by
# scripts/netns-test.sh. One test holds the dialog open while this script takes its
# picture from the X display; with TAVRO_UPDATE_SCREENSHOTS=1 the picture replaces
# docs/screenshots/select-controller.png.
sim_start \
  --controller "model=B,ip=10.213.1.11,mac=02:00:5e:10:00:01,name=Bay 1,part=VXC-B-2000" \
  --controller "model=A,ip=10.213.1.12,mac=02:00:5e:10:00:02,name=Bay 2,part=VXC-A-1000" \
  --controller "model=B,ip=10.213.1.13,mac=02:00:5e:10:00:03,name=Spare,part=VXC-B-2000" \
  --controller "model=B,ip=10.213.1.14,mac=02:00:5e:10:00:04,name=Motion Lab,part=VXC-B-2400"

geometry=$NETNS_RUN/select-controller.geometry  # WxH+X+Y, written by the test
picture=$NETNS_RUN/select-controller.png
TAVRO_SCREENSHOT=$(netns_win_path "$geometry") \
  netns_wine "$NETNS_WIN_BIN/selection_dialog_test.exe" &
test_pid=$!

netns_screenshot "$geometry" "$test_pid" "$picture"
wait "$test_pid"
test -s "$picture"
if [ "${TAVRO_UPDATE_SCREENSHOTS:-}" = 1 ]; then
  mkdir -p docs/screenshots
  convert "$picture" -strip docs/screenshots/select-controller.png
  echo "updated docs/screenshots/select-controller.png"
fi
