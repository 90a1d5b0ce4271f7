#!/usr/bin/env bash
# make's build set-up never sticks when it fails: after a set-up that
# stopped half-way (here a compiler that is not there, as a package not yet
# installed stops it), the next make runs it afresh instead of handing a
# tree without build.ninja to the build.
set -u
src=$2
command -v make >/dev/null 2>&1 || { echo "SKIP: no make"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

CXX=/nonexistent/c++ make -C "$src" -s configure BUILD="$tmp/build" >"$tmp/first" 2>&1 &&
  fail "the set-up with no compiler succeeded"
[ -f "$tmp/build/CMakeCache.txt" ] || echo "note: the failed set-up left no cache behind"
make -C "$src" -s configure BUILD="$tmp/build" >"$tmp/second" 2>&1 ||
  fail "the set-up after a failed one: $(tail -5 "$tmp/second")"
[ -f "$tmp/build/build.ninja" ] || [ -f "$tmp/build/Makefile" ] || fail "the second set-up wrote no build file"
grep -q "CMAKE_CXX_COMPILER:[A-Z]*=/nonexistent" "$tmp/build/CMakeCache.txt" && fail "the failed set-up's compiler stuck"
exit $status
