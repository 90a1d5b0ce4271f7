#!/usr/bin/env bash
# The real binary on a copy of the demo books: MAR chosen as the working
# month, then the P/L summary and the P/E month/YTD report printed from the
# printed reports menu. PRINTER.TXT must hold exactly the expected pages
# (CR LF line ends, form feeds), with today's date in every heading.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books demo
e2e_start_shell
today_before=$(date +%m-%d-%Y)
e2e_launch

wait_for_text_at 6 15 "1. Select a New Working Month" 15 || { fail "main menu never appeared"; e2e_finish; }

tm send-keys -t e2e 1
wait_for_text "Enter month:" 10 || { fail "no month prompt"; e2e_finish; }
tm send-keys -t e2e -l MAR
tm send-keys -t e2e Enter
check "MAR is the working month" wait_for_text "Working Month: MAR" 10

printer="$E2E_BOOKS/PRINTER.TXT"
form_feeds() { [ -f "$printer" ] && tr -cd '\f' <"$printer" | wc -c || echo 0; }
feeds_reach() { [ "$(form_feeds)" -ge "$1" ]; }

tm send-keys -t e2e 6
wait_for_text_at 3 15 "Printed Reports Menu " 15 || { fail "printed reports menu never appeared"; e2e_finish; }
tm send-keys -t e2e 7
check "the P/L summary is printed" wait_until feeds_reach 1
tm send-keys -t e2e 2
check "the P/E month/YTD report is printed" wait_until feeds_reach 3
tm send-keys -t e2e R
wait_for_text_at 3 15 "Main Menu " 10 || fail "back at the main menu"
tm send-keys -t e2e R
check_exit_restored 0 "quit after printing"
today_after=$(date +%m-%d-%Y)

# The date in every heading is today's; the expected pages hold it as
# mm-dd-yyyy.
dates_ok() {
  local d
  for d in $(grep -ao 'Date : [0-9-]*' "$printer" | cut -c8-); do
    [ "$d" = "$today_before" ] || [ "$d" = "$today_after" ] || return 1
  done
  [ "$(grep -ac 'Date : ' "$printer")" -eq 3 ]
}
check "every heading carries today's date" dates_ok
sed -E 's/Date : [0-9]{2}-[0-9]{2}-[0-9]{4}/Date : mm-dd-yyyy/' "$printer" >"$E2E_TMP/printed.txt"
expected="$E2E_SRC/tests/e2e/expected/demo_mar_pl_summary_pe_month_ytd.txt"
if cmp -s "$expected" "$E2E_TMP/printed.txt"; then
  pass "PRINTER.TXT holds the expected pages"
else
  fail "PRINTER.TXT differs from $expected"
  diff <(tr -d '\r' <"$expected") <(tr -d '\r' <"$E2E_TMP/printed.txt") | head -20
fi

e2e_finish
