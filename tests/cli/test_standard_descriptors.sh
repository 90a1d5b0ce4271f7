#!/usr/bin/env bash
# The program started with standard input, output or error closed: nothing
# meant for them lands in a file of the books, output to a closed standard
# output is reported as a failure, and a save with both output and error
# closed writes exactly what it writes with them open.
set -u
bin=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

books=$tmp/books
mkdir "$books"
cp "$src"/data/demo/* "$books"/
# Every file of a folder, its name, size and bytes.
state() { (cd "$1" && for f in $(ls -A); do printf '%s %s %s\n' "$f" "$(stat -c %s "$f")" "$(md5sum <"$f")"; done); }
before=$(state "$books")

"$bin" -C "$books" export csv >&- 2>"$tmp/err"
rc=$?
[ "$rc" -eq 2 ] || fail "export csv to a closed standard output ends with $rc, not 2"
grep -q "cannot write to standard output" "$tmp/err" || fail "export csv to a closed output says: $(cat "$tmp/err")"
"$bin" -C "$books" export journal >&- 2>&-
rc=$?
[ "$rc" -eq 2 ] || fail "export journal with output and error closed ends with $rc, not 2"
"$bin" -C "$books" check <&- >"$tmp/out" 2>&1
rc=$?
[ "$rc" -eq 0 ] && grep -q "agrees" "$tmp/out" || fail "check with standard input closed: $rc, $(cat "$tmp/out")"
[ "$(state "$books")" = "$before" ] || fail "a command with a closed descriptor changed the books: $(diff <(echo "$before") <(state "$books"))"

# A repair (a save) with output and error closed, beside one with them open:
# the closed one cannot report what it would put right, so it ends with
# status 2 and changes nothing; no byte of it lands in a file of the books.
for name in open closed; do
  mkdir "$tmp/$name"
  cp "$src"/data/demo/* "$tmp/$name"/
  sed -i '2s/.*/1234.5\r/' "$tmp/$name/SUMMARY.TMD"
done
damaged=$(state "$tmp/closed")
"$bin" -C "$tmp/open" check --repair >/dev/null 2>&1
"$bin" -C "$tmp/closed" check --repair >&- 2>&-
rc=$?
[ "$rc" -eq 2 ] && [ "$(state "$tmp/closed")" = "$damaged" ] ||
  fail "a repair with output and error closed: status $rc, files: $(diff <(echo "$damaged") <(state "$tmp/closed"))"
cmp -s "$tmp/open/SUMMARY.TMD" "$books/SUMMARY.TMD" || fail "the repair did not put the summary right"

[ "$status" -eq 0 ] && echo "standard descriptors: all checks passed"
exit "$status"
