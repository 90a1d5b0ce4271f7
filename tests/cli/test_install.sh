#!/usr/bin/env bash
# What the install rules put under a prefix, installed as make install does
# it (stripped): the program, its manual, the starter and demo books and the
# README; and the installed program runs every command on a copy of the
# installed demo books.
set -u
bin=$1
src=$2
build=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cmake --install "$build" --prefix "$tmp/prefix" --strip >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log"
  fail "cmake --install failed"
  exit 1
}
p=$tmp/prefix
installed=$p/bin/tallimon
[ -x "$installed" ] || fail "no $installed"
[ -x "$p/libexec/tallimon/tallimon-ofx" ] || fail "no OFX reader in libexec/tallimon"
[ -f "$p/share/man/man1/tallimon.1" ] || fail "no manual page"
[ -f "$p/share/doc/tallimon/README.md" ] || fail "no README"
diff -r "$src/data/starter" "$p/share/tallimon/starter" >/dev/null || fail "the starter books differ from data/starter"
diff -r "$src/data/demo" "$p/share/tallimon/demo" >/dev/null || fail "the demo books differ from data/demo"
if command -v nm >/dev/null 2>&1; then
  nm "$installed" 2>&1 | grep -q "no symbols" || fail "the installed program is not stripped"
fi
[ "$(stat -c %s "$installed")" -lt "$(stat -c %s "$bin")" ] || fail "the installed program is no smaller than the built one"

[ "$("$installed" --version)" = "tallimon 3.0" ] || fail "--version does not print tallimon 3.0"
"$installed" --help >"$tmp/help" || fail "--help ends with $?"
# The folder --help names for the starter books holds them (the build's
# own prefix may not be this one, and then it names the source tree's).
starter=$(awk '/^Starter books/ { getline; print $1 }' "$tmp/help")
[ -f "$starter/ACCTNAME.TMD" ] || fail "--help names no folder of starter books ($starter)"

books=$tmp/books
cp -r "$p/share/tallimon/demo" "$books"
run() {
  local want=$1
  shift
  "$installed" -C "$books" "$@" >"$tmp/out" 2>"$tmp/err"
  local rc=$?
  [ "$rc" -eq "$want" ] || fail "tallimon $* ended with $rc, not $want: $(head -2 "$tmp/err")"
  [ "$want" -ne 0 ] || [ -s "$tmp/out" ] || fail "tallimon $* wrote nothing"
}
run 0 check
run 0 check --repair
run 0 export journal
run 0 export csv
run 0 print pe-month-ytd --month APR
run 0 print pe-entries --month apr
run 0 print si-month-ytd --month APR
run 0 print si-entries --month APR
run 0 print quick-si --month APR --accounts 1,2,0,6
run 0 print pl-summary
run 0 print pl-month-ytd --month APR
run 0 print pe-selected --account 26 --from JAN --to APR
# An OFX statement is read by the installed reader (a preview: nothing
# is written, so the run below needs no account for its payee).
cat >"$tmp/one.ofx" <<'OFX'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<?OFX OFXHEADER="200" VERSION="211" SECURITY="NONE" OLDFILEUID="NONE" NEWFILEUID="NONE"?>
<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>
<DTSERVER>20260228</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1>
<STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><STMTRS>
<CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>2</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE>
</BANKACCTFROM><BANKTRANLIST><DTSTART>20260201</DTSTART><DTEND>20260228</DTEND>
<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260203</DTPOSTED><TRNAMT>-7.25</TRNAMT>
<FITID>B1</FITID><NAME>Nobody Known</NAME></STMTTRN>
</BANKTRANLIST><LEDGERBAL><BALAMT>0</BALAMT><DTASOF>20260228</DTASOF></LEDGERBAL></STMTRS>
</STMTTRNRS></BANKMSGSRSV1></OFX>
OFX
"$installed" -C "$books" import "$tmp/one.ofx" >"$tmp/out" 2>"$tmp/err"
[ $? -eq 1 ] && grep -q "Nobody Known" "$tmp/out" || fail "the installed program cannot read an OFX statement: $(cat "$tmp/err")"
run 0 print pe-selected --name "Valley Mills"
run 0 print si-selected --account 4 --from MAR --to FEB
run 2 print nonesuch
diff -r "$src/data/demo" "$books" >/dev/null || fail "a command changed the demo books or left a file there"
[ "$status" -eq 0 ] && echo "installed under a prefix; every command ran"
exit "$status"
