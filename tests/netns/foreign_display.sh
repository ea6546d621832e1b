# An X server that was on the machine before a bed (a desktop's) keeps its socket file
# and stays reachable from other network namespaces after a bed has come and gone: a
# bed's private Xvfb takes a display that nothing on the machine has (testbed_start_xvfb),
# so it never replaces, nor at its end removes, another server's socket. The other server
# runs in the machine's own namespace, as a desktop's does, and the second bed comes and
# goes beside this script's own; a start that raced the other server for its number
# (told it was free) takes the next one, refused by the other's lock file. A server that
# took no lock file (an X server started with -displayfd takes none; some display managers
# start a desktop's so), reachable only through its socket file, keeps its display too.
# Sourced by scripts/netns-test.sh.
. tests/testbed/checks.sh
run=$NETNS_RUN own=$DISPLAY
inode() { stat -c %i "/tmp/.X11-unix/X${1#:}" 2>/dev/null; }
# From a fresh network namespace only the socket file leads to the server.
reachable() { timeout -k 5 20 unshare --net xwininfo -root -display "$1" >/dev/null; }

# The other server, the racing one and, when this script is stopped while it stands, the
# second bed go too.
other_pid= raced_pid= lockless_pid= beside_pid= second_id=$NETNS_ID-second
trap 'kill $other_pid $raced_pid $lockless_pid $beside_pid 2>/dev/null; netns_down
  netns_down_id "$second_id"' EXIT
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

# Two runs that found the same number free at once: this start is told that the other
# server's number is still free (no lower one is), as it was when both looked, and starts
# its Xvfb in a network namespace of its own, as a bed does. That Xvfb meets the other's
# lock only after the start's first look at the display (its pause before the next one;
# 10 s at most), so the look always finds it running beside the other server's socket.
(
  eval "real_free() $(declare -f _testbed_display_free | tail -n +2)"
  _testbed_display_free() { [ "$1" -ge "${other#:}" ] && { [ "$1" = "${other#:}" ] || real_free "$1"; }; }
  looked=$run/raced.looked
  mkdir -p "$run/raced-bin"
  cat >"$run/raced-bin/Xvfb" <<EOF
#!/bin/sh
[ "\$1" = "$other" ] && for _ in \$(seq 100); do [ -e "$looked" ] && break; sleep 0.1; done
exec $(command -v Xvfb) "\$@"
EOF
  chmod +x "$run/raced-bin/Xvfb"
  PATH=$run/raced-bin:$PATH
  sleep() { : >"$looked"; command sleep "$@"; }
  testbed_start_xvfb raced "$run/raced-xvfb.log" unshare --net || exit 1
  echo "$DISPLAY $raced" >"$run/raced"
) || { echo "the racing start failed:"; cat "$run/raced-xvfb.log"; exit 1; }
read -r raced raced_pid <"$run/raced"

echo "  the other server on $other, this bed on $own, the second bed on $second," \
  "the racing start on $raced"
check "the second bed took a display that had no socket before it came" \
  bash -c '! grep -qxF "X${1#:}" <<<"$2"' _ "$second" "$before"
check "the other server keeps its socket file" [ "$(inode "$other")" = "$other_inode" ]
check "  and so does this bed's display" [ "$(inode "$own")" = "$own_inode" ]
check "the other server is reachable from another network namespace" reachable "$other"
check "the racing start took the next display, not the other server's" [ "$raced" != "$other" ]
check "  the other server still keeps its socket file" [ "$(inode "$other")" = "$other_inode" ]
check "  and is still reachable" reachable "$other"

# The server without a lock file has its own network namespace: a start after it finds
# neither its lock file nor its socket in this one. Both starts are told that the numbers
# below one well above any in use are taken, so that the server has the first free one
# that the start after it looks at, and an X server of the machine's own that starts
# meanwhile (at the lowest free number) cannot take its number and lose its socket file.
highest=-1
for file in /tmp/.X11-unix/X* /tmp/.X*-lock; do
  n=${file##*X} n=${n%-lock}
  if [[ $n =~ ^[0-9]+$ ]] && [ "$n" -gt "$highest" ]; then highest=$n; fi
done
lowest=$((highest + 101))
eval "free_anywhere() $(declare -f _testbed_display_free | tail -n +2)"
_testbed_display_free() { [ "$1" -ge "$lowest" ] && free_anywhere "$1"; }
testbed_start_xvfb lockless_pid "$run/lockless-xvfb.log" unshare --net ||
  { echo "no Xvfb from :$lowest on"; exit 1; }
lockless=$DISPLAY
rm -f "/tmp/.X${lockless#:}-lock"
lockless_inode=$(inode "$lockless")
testbed_start_xvfb beside_pid "$run/beside-xvfb.log" unshare --net ||
  { echo "no Xvfb beside it"; exit 1; }
beside=$DISPLAY
eval "_testbed_display_free() $(declare -f free_anywhere | tail -n +2)"
export DISPLAY=$own
echo "  the server without a lock file on $lockless (the highest display in use before it:" \
  ":$highest), the start after it on $beside"
check "a start beside a server without a lock file took another display" [ "$beside" != "$lockless" ]
check "  that server keeps its socket file" [ "$(inode "$lockless")" = "$lockless_inode" ]
kill "$beside_pid"
for _ in $(seq 50); do _testbed_alive "$beside_pid" || break; sleep 0.1; done
check "  and is reachable once the other server has gone" reachable "$lockless"
checks_end
