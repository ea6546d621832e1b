# Sourced by the test bed's own checks: one line per check, counted.
#   check <name> <command...>   runs the command: "  PASS <name>" when it succeeds,
#                               "  FAIL <name>" otherwise
#   checks_end                  prints "N passed, N failed"; true when none failed
#   within <seconds> <command...>
#                               true once the command succeeds, polled every 0.5 s
passed=0 failed=0

check() {
  local name=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "  PASS $name"
  else
    failed=$((failed + 1)); echo "  FAIL $name"
  fi
}

within() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

checks_end() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
