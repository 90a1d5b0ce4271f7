#!/usr/bin/env bash
# The manual, doc/tallimon.1, renders through groff with every warning on
# and not a word on stderr, and it describes every command and report that
# --help lists: each command has an entry of its own, and each report of
# print's help is listed under its name with the menu line the help gives.
set -u
bin=$1
src=$2
page="$src/doc/tallimon.1"
if ! command -v groff >/dev/null 2>&1; then
  echo "SKIP: groff is not installed (apt-get install groff-base)"
  exit 77
fi
warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "FAIL: groff -ww warns about $page:"
  echo "$warnings"
  exit 1
fi
text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
status=0
reports=$("$bin" --help | awk '/^Reports for print/ { on = 1; next } on && /^$/ { on = 0 } on { print $1 }')
[ -n "$reports" ] || { echo "FAIL: --help lists no reports"; exit 1; }
for word in check --repair "export journal" "export csv" print --cp437 --books --help --version history undo --since HISTORY.TXT $reports; do
  if ! grep -qF -- "$word" <<<"$text"; then
    echo "FAIL: the manual never mentions $word"
    status=1
  fi
done
commands=$("$bin" --help | awk '/^Commands/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }' | sort -u)
[ -n "$commands" ] || { echo "FAIL: --help lists no commands"; exit 1; }
for command in $commands; do
  if ! grep -qE "^ +(tallimon (\[-C dir\] )?)?$command( |$)" <<<"$text"; then
    echo "FAIL: the manual has no entry for the command $command"
    status=1
  fi
done
squeezed=$(tr -s ' ' <<<"$text")
while IFS= read -r line; do
  if ! grep -qF -- "$line" <<<"$squeezed"; then
    echo "FAIL: the manual does not list the report as print's help does:$line"
    status=1
  fi
done < <("$bin" print --help | awk '/^Reports/ { on = 1; next } on && /^$/ { exit } on' | tr -s ' ')
# Each command's heading stands on one line, at any width it fits in.
for width in 60 80 120; do
  groff -man -Tascii -P-cbou -rLL=${width}n "$page" 2>/dev/null |
    grep -qE '^ +history \[n\] \[--month mon\] \[--since yyyy-mm-dd\]$' ||
    { echo "FAIL: the history entry's heading breaks at $width columns"; status=1; }
done
# The synopsis names every option of import that its --help gives.
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$text" | tr -s ' \n' ' ')
for option in $("$bin" import --help | grep -oE '^  --[a-z-]+'); do
  grep -qF -- "[$option" <<<"$synopsis" || { echo "FAIL: the synopsis of import lacks $option"; status=1; }
done
[ "$status" -eq 0 ] && echo "the manual renders cleanly and covers $(wc -w <<<"$reports") reports"
exit "$status"
