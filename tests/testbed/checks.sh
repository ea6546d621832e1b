# Sourced by the test bed's own checks: one line per check, counted.
#   check <name> <command...>   runs the command: "  PASS <name>" when it succeeds,
#                               "  FAIL <name>" otherwise
#   checks_end                  prints "N passed, N failed"; true when none failed
passed=0 failed=0

check() {
  local name=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "  PASS $name"
  else
    failed=$((failed + 1)); echo "  FAIL $name"
  fi
}

checks_end() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
