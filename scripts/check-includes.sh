#!/usr/bin/env bash
# Checks every #include "..." of ours against the layout table of the README: a file
# in a folder may include headers of that folder and of the folders its "may use"
# column names (the platform's headers are not ours and always allowed). The tests,
# benchmarks and test tools of a folder (its tests/, bench/ and tools/) may also use
# the shared test support (tests/support/) and the test support of the folders it may
# use; nothing else may include test support. Prints each crossing (file, line, include, the header's
# folder) and exits 1 when there is one.
#   scripts/check-includes.sh [root]     (default: this checkout)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
readme=$root/README.md
[ -f "$readme" ] || { echo "check-includes: no README.md in $root" >&2; exit 2; }

# The files of the tree: git's list in a checkout, else every file.
list=$(mktemp)
includes=$(mktemp)
trap 'rm -f "$list" "$includes"' EXIT
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files --cached --others --exclude-standard >"$list"
else
  (cd "$root" && find . -type f ! -path './build/*' ! -path './.git/*' | sed 's|^\./||') >"$list"
fi
(cd "$root" && grep -E '\.(c|cpp|h|inc|rc)$' "$list" | tr '\n' '\0' |
  xargs -0 grep -sHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' --) >"$includes" || true

awk -v readme="$readme" -v listfile="$list" '
  function owner(path,   f, best) {
    best = ""
    for (f in mayUse) if (index(path, f) == 1 && length(f) > length(best)) best = f
    return best
  }
  function isTestSupport(path) { return path ~ /(^|\/)tests\/support\// }
  function isTest(path, folder,   rest) {
    if (folder == "tests/" || folder == "tests/support/") return 1
    rest = substr(path, length(folder) + 1)
    return rest ~ /(^|\/)(tests|bench|tools)\//
  }
  # A folder named in the list covers its subfolders.
  function listed(list, to,   n, i, entry) {
    n = split(list, entry, " ")
    for (i = 1; i <= n; i++) if (index(to, entry[i]) == 1) return 1
    return 0
  }
  function allowed(from, to, test) {
    return from == to || mayUse[from] == "*" || listed(mayUse[from], to) ||
           (test && listed(testUse[from], to))
  }
  function folders(text,   list) {
    list = " "
    while (match(text, /`[^`]+\/`/)) {
      list = list substr(text, RSTART + 1, RLENGTH - 2) " "
      text = substr(text, RSTART + RLENGTH)
    }
    return list
  }
  function dirname(path,   i) {
    i = match(path, /\/[^\/]*$/)
    return i ? substr(path, 1, i) : ""
  }

  BEGIN {
    # The layout table: | `folder/` | what it holds | may use |
    while ((getline line < readme) > 0) {
      if (line ~ /^## Layout/) inTable = 1
      else if (line ~ /^## /) inTable = 0
      if (!inTable || line !~ /^\| `[^`]+\/` \|/) continue
      n = split(line, cell, "|")
      folder = cell[2]; gsub(/[ `]/, "", folder); rows++
      # "a, b; its tests also c": after a semicolon only what the tests may add counts.
      parts = split(cell[n - 1], part, ";")
      if (part[1] ~ /everything|the test under it/) { mayUse[folder] = "*"; continue }
      mayUse[folder] = folders(part[1])
      testUse[folder] = " "
      for (i = 2; i <= parts; i++) if (part[i] ~ /its tests also/) testUse[folder] = folders(part[i])
    }
    if (!rows) { print "check-includes: no layout table in " readme > "/dev/stderr"; exit 2 }
    while ((getline path < listfile) > 0) {
      known[path] = 1
      base = path; sub(/.*\//, "", base)
      byName[base] = (base in byName) ? byName[base] SUBSEP path : path
    }
    FS = ":"
  }

  {
    file = $1; lineNo = $2
    text = $0; sub(/^[^:]*:[^:]*:/, "", text)
    match(text, /"[^"]+"/); name = substr(text, RSTART + 1, RLENGTH - 2)
    from = owner(file)
    if (from == "") next
    test = isTest(file, from)

    # The header: beside the file, else every header of that name in the tree.
    if ((dirname(file) name) in known) { count = 1; cand[1] = dirname(file) name }
    else {
      base = name; sub(/.*\//, "", base)
      if (!(base in byName)) next  # not ours: the platform or the standard library
      count = split(byName[base], cand, SUBSEP)
      kept = 0
      for (i = 1; i <= count; i++) {
        c = cand[i]
        if (substr(c, length(c) - length(name) + 1) == name) cand[++kept] = c
      }
      if (kept == 0) next
      count = kept
    }
    # Any one of them that the file may use will do.
    ok = 0; first = ""
    for (i = 1; i <= count && !ok; i++) {
      to = owner(cand[i])
      if (to == "") { ok = 1; break }
      if (first == "") { first = cand[i]; firstOwner = to }
      if (isTestSupport(cand[i]) && !test) continue
      if (allowed(from, to, test) || (test && to == "tests/support/")) ok = 1
    }
    if (ok) next
    why = isTestSupport(first) && !test ? "test support, outside the tests" \
          : from " may use" (mayUse[from] == " " ? " nothing of ours" : mayUse[from]) \
            (test && testUse[from] != " " ? "and in its tests" testUse[from] : "")
    printf "%s:%s: #include \"%s\" is %s (%s): %s\n", file, lineNo, name, first, firstOwner, why
    crossings++
  }

  END {
    if (crossings) { printf "check-includes: %d include(s) cross the layout of README.md\n", crossings; exit 1 }
  }
' "$includes"
