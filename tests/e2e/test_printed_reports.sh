#!/usr/bin/env bash
# The real binary on a copy of the demo books: APR chosen as the working
# month, then from the printed reports menu the P/L summary ("7") and the P/E
# month/YTD report ("2"). PRINTER.TXT must hold exactly the pages kept in
# expected/printed_reports.txt (CR LF line ends, form feeds), with today's
# date in each heading, and printing must leave the books as they were.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
expected="$E2E_SRC/tests/e2e/expected/printed_reports.txt"
[ -f "$expected" ] || { fail "no expected pages at $expected"; e2e_finish; }
# A checkout that turned the CR LF ends into LF would fail every byte.
grep -q $'\r$' "$expected" || { fail "$expected has lost its CR LF line ends"; e2e_finish; }
e2e_books demo
e2e_start_shell
today_before=$(date +%m-%d-%Y)
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
select_month apr || e2e_finish

printer="$E2E_BOOKS/PRINTER.TXT"
form_feeds() { if [ -f "$printer" ]; then tr -cd '\f' <"$printer" | wc -c; else echo 0; fi; }
feeds_reach() { [ "$(form_feeds)" -ge "$1" ]; }

send_keys 6
wait_for_text_at 3 15 "Printed Reports Menu " 15 || { fail "printed reports menu never appeared"; e2e_finish; }
wait_for_text_at 12 15 "7. P/L - Monthly/Qtrly/Year Summary" || { fail "no P/L summary line"; e2e_finish; }
check "nothing printed before a report is chosen" test ! -e "$printer"
send_keys 7
check "the P/L summary is printed: one page" wait_until feeds_reach 1
send_keys 2
check "the P/E month/YTD report is printed: two more pages" wait_until feeds_reach 3
send_keys R
check "R leaves the printed reports menu" wait_main_menu
send_keys R
check_exit_restored 0 "quit with R"
today_after=$(date +%m-%d-%Y)

# The date comes from the real clock; the expected pages hold the
# placeholder mm-dd-yyyy in its place.
dates_ok() {
  local d n=0
  for d in $(grep -ao 'Date : [0-9-]*' "$printer" | cut -c8-); do
    [ "$d" = "$today_before" ] || [ "$d" = "$today_after" ] || return 1
    n=$((n + 1))
  done
  [ "$n" -eq 3 ]
}
check "each of the three headings carries today's date" dates_ok
sed -e "s/^Date : $today_before /Date : mm-dd-yyyy /" -e "s/^Date : $today_after /Date : mm-dd-yyyy /" \
  "$printer" >"$E2E_TMP/printed.txt"
check_same_file "PRINTER.TXT holds exactly the expected pages" "$expected" "$E2E_TMP/printed.txt"
check "the books are as they were (the demo files are in the program's own format)" \
  books_as demo PRINTER.TXT

e2e_finish
