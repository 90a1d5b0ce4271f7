#!/usr/bin/env bash
# tallimon history through a pager as git does it: on a terminal the text
# goes to $PAGER, or to "less -FRX" when PAGER is unset; an empty PAGER,
# or an output that is no terminal, gets the text directly.
set -u
bin=$1
src=$2
command -v script >/dev/null 2>&1 || { echo "SKIP: no script(1) here (util-linux)"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

mkdir "$tmp/books"
cp "$src"/data/demo/* "$tmp/books/"
printf 'Date,Description,Amount\n05/02/2026,CITY POWER & LIGHT,-212.18\n' >"$tmp/may.csv"
printf 'dates MDY\npayee city power => P/E 35\n' >"$tmp/books/import.rules"
"$bin" -C "$tmp/books" import "$tmp/may.csv" --apply >/dev/null || { fail "the import wrote nothing"; exit 1; }
words="P/E entry added: 2 MAY, CITY POWER & LIGHT, account 35 Utilities, 212.18"

# On a terminal (script gives the command one), PAGER is run by the shell.
on_terminal() { script -qec "$1" /dev/null >"$tmp/screen" 2>&1; }
PAGER="cat >'$tmp/paged'" on_terminal "'$bin' -C '$tmp/books' history"
grep -qF "$words" "$tmp/paged" 2>/dev/null || fail "PAGER did not get the history: $(cat "$tmp/screen")"
grep -qF "$words" "$tmp/screen" && fail "the history went to the terminal as well as to the pager"

# PAGER unset: less, told -FRX (a stand-in on the PATH records it).
mkdir "$tmp/bin"
printf '#!/bin/sh\necho "$*" >"%s/less-args"\ncat >"%s/less-text"\n' "$tmp" "$tmp" >"$tmp/bin/less"
chmod +x "$tmp/bin/less"
env -u PAGER PATH="$tmp/bin:$PATH" bash -c "$(declare -f on_terminal); tmp='$tmp'; on_terminal \"'$bin' -C '$tmp/books' history\""
[ "$(cat "$tmp/less-args" 2>/dev/null)" = "-FRX" ] || fail "PAGER unset: less was not run with -FRX"
grep -qF "$words" "$tmp/less-text" 2>/dev/null || fail "PAGER unset: less did not get the history"

# An empty PAGER: no pager, the text on the terminal.
PAGER= on_terminal "'$bin' -C '$tmp/books' history"
grep -qF "$words" "$tmp/screen" || fail "an empty PAGER: the history is not on the terminal"

# Not a terminal: never the pager, whatever PAGER says.
rm -f "$tmp/paged"
PAGER="cat >'$tmp/paged'" "$bin" -C "$tmp/books" history >"$tmp/out"
[ -e "$tmp/paged" ] && fail "the pager ran with the output in a file"
grep -qF "$words" "$tmp/out" || fail "the history is not in the file: $(cat "$tmp/out")"
exit $status
