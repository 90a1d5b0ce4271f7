#!/usr/bin/env bash
# make deb's package: its name, its files and their modes, its dependencies
# (the OFX reader's shared libraries' packages and nothing else), lintian
# (skipped where it is not installed), and the program run from the package
# unpacked into a scratch root: --version, --help's folders, check on the
# starter books, an OFX statement read by the packaged reader, the manual
# through man -l and the completion.
set -u
src=$2
build=$3
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags cpack fakeroot; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: no $tool here (apt-get install dpkg-dev fakeroot)"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The package's own tree beside the test build, kept so that a second run
# only rebuilds what changed.
make -C "$src" deb BUILD="$build/package" DEBDIR="$tmp" JOBS=4 >"$tmp/make.log" 2>&1 || {
  tail -30 "$tmp/make.log"
  fail "make deb failed"
  exit 1
}
deb=$tmp/tallimon_3.0-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "make deb made no $(basename "$deb"): $(ls "$tmp")"; exit 1; }

# Every file, with its mode and owner; folders only hold them.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3 >"$tmp/files"
{
  echo "-rwxr-xr-x root/root ./usr/bin/tallimon"
  echo "-rwxr-xr-x root/root ./usr/libexec/tallimon/tallimon-ofx"
  echo "-rw-r--r-- root/root ./usr/share/bash-completion/completions/tallimon"
  for doc in README.md changelog.Debian.gz copyright; do echo "-rw-r--r-- root/root ./usr/share/doc/tallimon/$doc"; done
  echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/tallimon"
  echo "-rw-r--r-- root/root ./usr/share/man/man1/tallimon.1.gz"
  for books in demo starter; do
    for file in "$src/data/$books"/*; do echo "-rw-r--r-- root/root ./usr/share/tallimon/$books/$(basename "$file")"; done
  done
} | sort -k3 >"$tmp/want"
diff "$tmp/want" "$tmp/files" >"$tmp/files.diff" || fail "the package's files differ (want < > got): $(cat "$tmp/files.diff")"

[ "$(dpkg-deb -f "$deb" Package)" = tallimon ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = 3.0-1 ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
# Each dependency is the package of a shared library the OFX reader needs
# (the program itself needs none), and libofx's is among them.
root=$tmp/root
dpkg-deb -x "$deb" "$root"
needed=$(readelf -d "$root/usr/libexec/tallimon/tallimon-ofx" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
readelf -d "$root/usr/bin/tallimon" | grep -q "(NEEDED)" && fail "the program needs a shared library"
depends=$(dpkg-deb -f "$deb" Depends)
[ -z "$(dpkg-deb -f "$deb" Recommends Suggests Pre-Depends)" ] || fail "other relations than Depends"
echo "$depends" | grep -q "libofx" || fail "Depends names no libofx package: $depends"
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  found=
  for lib in $needed; do
    dpkg -L "$dep" 2>/dev/null | grep -q "/$lib\$" && found=1
  done
  [ -n "$found" ] || fail "Depends on $dep, which holds none of the OFX reader's libraries ($(echo $needed))"
done
gzip -dc "$root/usr/share/doc/tallimon/changelog.Debian.gz" | head -1 | grep -q "^tallimon (3.0-1) " ||
  fail "changelog.Debian.gz does not begin with this version"

# The maintainer is the project, and the copyright file is LICENSE's MIT
# text in Debian's machine-readable form (its paragraph lines indented, a
# blank line as " .").
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "The Tallimon authors <authors@tallimon.invalid>" ] || fail "Maintainer: $maintainer"
copyright=$root/usr/share/doc/tallimon/copyright
grep -qx "License: Expat" "$copyright" || fail "the copyright file names no Expat (MIT) licence"
sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | sed 's/^$/./; s/^/ /' >"$tmp/license"
sed -n '/^ Permission is hereby granted/,$p' "$copyright" | diff - "$tmp/license" >/dev/null ||
  fail "the copyright file's licence is not LICENSE's text"

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" >"$tmp/lintian" 2>&1 || fail "lintian reports errors: $(cat "$tmp/lintian")"
  grep -v "root privileges" "$tmp/lintian"
else
  echo "SKIP lintian: not installed (apt-get install lintian); the rest was checked"
fi

# The program, run from the unpacked package.
program=$root/usr/bin/tallimon
[ "$("$program" --version)" = "tallimon 3.0" ] || fail "--version: $("$program" --version 2>&1)"
"$program" --help >"$tmp/help"
grep -qx "  /usr/share/tallimon/starter" "$tmp/help" || fail "--help does not name /usr/share/tallimon/starter"
grep -qx "  /usr/share/tallimon/demo" "$tmp/help" || fail "--help does not name /usr/share/tallimon/demo"
for books in starter demo; do
  cp -r "$root/usr/share/tallimon/$books" "$tmp/$books"
  "$program" -C "$tmp/$books" check >"$tmp/out" 2>&1 || fail "check on the $books books: $(cat "$tmp/out")"
  diff -r "$src/data/$books" "$tmp/$books" >/dev/null || fail "check changed the $books books"
done
# The packaged reader beside the packaged program reads the statement.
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
"$program" -C "$tmp/starter" import "$tmp/one.ofx" >"$tmp/out" 2>"$tmp/err"
[ $? -eq 1 ] && grep -q "Nobody Known" "$tmp/out" || fail "the packaged program cannot read an OFX statement: $(cat "$tmp/err")"

if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 MANPAGER=cat man --warnings -l "$root/usr/share/man/man1/tallimon.1.gz" >"$tmp/man" 2>"$tmp/man.err" ||
    fail "man -l failed: $(cat "$tmp/man.err")"
  [ ! -s "$tmp/man.err" ] || fail "man -l warns: $(head -5 "$tmp/man.err")"
  grep -q "^NAME" "$tmp/man" && grep -q "tallimon *- *bookkeeping" "$tmp/man" || fail "man -l shows no NAME: $(head -5 "$tmp/man")"
else
  echo "SKIP man -l: man is not installed"
fi
registered=$(bash --norc --noprofile -c "source '$root/usr/share/bash-completion/completions/tallimon' && complete -p tallimon")
[ "$registered" = "complete -F _tallimon tallimon" ] || fail "the packaged completion: $registered"

[ "$status" -eq 0 ] && echo "$(basename "$deb"): its files, its dependencies and the program from it"
exit "$status"
