#!/usr/bin/env bash
# The bash completion as install puts it in place, driven through bash as
# readline drives it (COMP_WORDS, COMP_CWORD, the function complete -p
# names): each kind of word it completes, against the built program.
set -u
bin=$(realpath "$1")
build=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log"
  fail "cmake --install failed"
  exit 1
}
script=$tmp/prefix/share/bash-completion/completions/tallimon
[ -f "$script" ] || { fail "install puts no completion in share/bash-completion/completions"; exit 1; }

# A folder to complete file names in.
work=$tmp/work
mkdir -p "$work/sub folder" "$work/statements"
touch "$work/march.csv" "$work/march.ofx" "$work/my statement.csv" "$work/bank.rules"

# complete WORD...: the replies for the last word, sorted, one a line.
# The first word is the program as typed; "tallimon" is found on the PATH.
cat >"$tmp/drive.sh" <<'DRIVE'
source "$1"
shift
if [ "$1" = "--registration" ]; then complete -p tallimon; exit; fi
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
func=$(complete -p tallimon | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
"$func" tallimon "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
if [ -n "${RAW:-}" ]; then printf '%s\0' "${COMPREPLY[@]}"; exit; fi
printf '%s\n' "${COMPREPLY[@]}" | sort
DRIVE
complete_words() {
  (cd "$work" && PATH="$(dirname "$bin"):$PATH" bash --norc --noprofile "$tmp/drive.sh" "$script" "$@")
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
}

[ "$(complete_words --registration)" = "complete -F _tallimon tallimon" ] || fail "complete -p tallimon: $(complete_words --registration)"

# What the program's tables hold, as its helps list them: the commands
# under "Commands" in --help, the reports under "Reports" in print's help.
# The completion must offer exactly these, so a new row needs no edit here.
listed() { awk -v head="$1" '$0 ~ "^" head { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
commands=$("$bin" --help | listed Commands)
reports=$("$bin" print --help | listed Reports)
[ "$(wc -w <<<"$commands")" -ge 8 ] || fail "--help lists too few commands: $commands"
[ "$(wc -w <<<"$reports")" -ge 9 ] || fail "print --help lists too few reports: $reports"
for command in $commands; do
  "$bin" "$command" --help >/dev/null 2>&1 || fail "--help lists '$command', which has no help of its own"
done

# Commands, and the options every command takes.
expect "$commands" tallimon ""
expect "$commands" tallimon help ""
expect "accounts" tallimon acc
expect "check" tallimon ch
expect "--books --help --version -C -V -h" tallimon -
expect "export" "$bin" ex  # the program named by its path
# A command's own options, read from its help.
expect "--account --apply --books --help --rules --skip-unknown -C -h" tallimon import march.csv -
expect "--account --accounts" tallimon print --acc
expect "--repair" tallimon check --r
expect "--date" tallimon export html --d
# The command's words: export's formats, print's reports, help's commands.
expect "csv html journal" tallimon export ""
expect "pl-month-ytd pl-summary" tallimon print pl
expect "$reports" tallimon print ""
expect "import" tallimon help im
# Past -C's folder and --month's value the command is still found.
expect "pe-entries pe-month-ytd pe-selected" tallimon -C "sub folder" print pe-
expect "pe-entries pe-month-ytd pe-selected" tallimon --month APR print pe-
expect "pe-entries pe-month-ytd pe-selected" tallimon print --month APR pe-
# A second argument, and values that are numbers, dates or texts: nothing.
expect "" tallimon print pe-entries ""
expect "" tallimon check ""
expect "" tallimon print pl-summary --date ""
expect "" tallimon print pe-selected --account ""
# Month names, in the case typed, for --month, --from and --to, also
# as --month=... (which bash splits at the =).
expect "APR AUG" tallimon print pe-entries --month A
expect "apr aug" tallimon print pe-entries --month a
expect "JAN JUL JUN" tallimon print pe-selected --account 3 --from J
expect "NOV" tallimon print pe-selected --account 3 --to N
expect "APR AUG" tallimon print pe-entries --month = A
expect "APR AUG DEC FEB JAN JUL JUN MAR MAY NOV OCT SEP" tallimon print pe-entries --month ""
# Files for import and --rules (a name with a blank is one reply), folders
# for -C.
expect "march.csv march.ofx" tallimon import mar
expect "my statement.csv" tallimon import my
expect "bank.rules" tallimon import march.csv --rules b
expect "bank.rules" tallimon import march.csv --rules=b
expect "statements sub folder" tallimon -C s
expect "statements" tallimon import march.csv -C st
# An option's value is not the statement.
expect "march.csv march.ofx" tallimon import --account 1234 mar
expect "" tallimon -C march
# A name holding a newline is one reply, whole: for import, --rules and -C.
mkdir "$work/new"$'\n'"books"
touch "$work/two"$'\n'"lines.csv"
expect_raw() {
  local want=$1
  shift
  (RAW=1 complete_words "$@") >"$tmp/raw"
  printf "$want" | cmp -s - "$tmp/raw" || fail "completing '$*': got $(od -c "$tmp/raw" | head -3)"
}
expect_raw 'two\nlines.csv\0' tallimon import tw
expect_raw 'two\nlines.csv\0' tallimon import march.csv --rules tw
expect_raw 'new\nbooks\0' tallimon -C ne
expect_raw 'new\nbooks\0' tallimon import march.csv -C n

[ "$status" -eq 0 ] && echo "every kind of word completes"
exit "$status"
