# An X server that was on the machine before a bed (a desktop's) keeps its socket file
# and stays reachable from other network namespaces after a bed has come and gone: a
# bed's private Xvfb takes a display that nothing on the machine has (testbed_start_xvfb),
# so it never replaces, nor at its end removes, another server's socket. The other server
# runs in the machine's own namespace, as a desktop's does, and the second bed comes and
# goes beside this script's own. Sourced by scripts/netns-test.sh.
. tests/testbed/checks.sh
run=$NETNS_RUN own=$DISPLAY
inode() { stat -c %i "/tmp/.X11-unix/X${1#:}" 2>/dev/null; }

# The other server and, when this script is stopped while it stands, the second bed go too.
other_pid= second_id=$NETNS_ID-second
trap '[ -z "$other_pid" ] || kill "$other_pid" 2>/dev/null; netns_down; netns_down_id "$second_id"' EXIT
testbed_start_xvfb other_pid "$run/other-xvfb.log"
other=$DISPLAY
export DISPLAY=$own
before=$(ls /tmp/.X11-unix/)
other_inode=$(inode "$other") own_inode=$(inode "$own")

(
  export NETNS_ID=$second_id
  unset NETNS_DISPLAY
  trap netns_down EXIT
  netns_up
  echo "$DISPLAY" >"$run/second.display"
) >"$run/second.log" 2>&1 || { cat "$run/second.log"; exit 1; }
second=$(cat "$run/second.display")

echo "  the other server on $other, this bed on $own, the second bed on $second"
check "the second bed took a display that had no socket before it came" \
  bash -c '! grep -qxF "X${1#:}" <<<"$2"' _ "$second" "$before"
check "the other server keeps its socket file" [ "$(inode "$other")" = "$other_inode" ]
check "  and so does this bed's display" [ "$(inode "$own")" = "$own_inode" ]
check "the other server is reachable from another network namespace" \
  timeout -k 5 20 unshare --net xwininfo -root -display "$other" >/dev/null
checks_end
