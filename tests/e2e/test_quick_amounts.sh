#!/usr/bin/env bash
# The real binary on a copy of the starter books: quick sales/income for JUN
# typed through the Quick S/I menu (the same day and account twice, which
# adds; 0.10 and 0.20 on one day; a negative amount; the largest amount the
# form takes), part of one taken back with Delete, and two daily comments
# written on the comments screen. After quitting, JUN.TMD's 465 amounts and
# 31 comments and SUMMARY.TMD's S/I totals for June are exactly the ones
# expected, and the screen showed every total as it changed.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
e2e_start_shell
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
select_month jun || e2e_finish

send_keys 4
wait_for_text_at 17 5 "Quick Sales/Income Menu" || { fail "no quick S/I menu"; e2e_finish; }
wait_for_text_at 19 5 "1. Select a New Working Month" || { fail "no quick S/I menu lines"; e2e_finish; }

# quick_form DAY ACCOUNT AMOUNT: one form of Enter or Delete, each field
# left with Enter.
quick_form() {
  send_text "$1"; send_keys Enter
  send_text "$2"; send_keys Enter
  send_text "$3"; send_keys Enter
}
# shows_total ACCOUNT TEXT: the account's quick total on its row of the list.
shows_total() { wait_for_text_at $(($1 + 1)) 40 "$(printf '%13s' "$2")"; }
grand_total() { wait_for_text_at 7 60 "$(printf '%12s' "$1")"; }

send_keys 2
check "Enter amounts opens its form" wait_for_text_at 18 5 "Entering Quick S/I"
check "the form's fields" wait_for_text_at 19 25 "Date    [  ]"
quick_form 5 3 12.50
check "12.50 on day 5, account 3: its total 12.50" shows_total 3 12.50
quick_form 5 3 12.50
check "12.50 again on day 5, account 3 adds: 25.00" shows_total 3 25.00
quick_form 12 3 .1
quick_form 12 3 .2
check "0.10 and 0.20 on day 12 bring account 3 to 25.30" shows_total 3 25.30
quick_form 31 15 -7.3
check "-7.30 on day 31, account 15" shows_total 15 -7.30
quick_form 1 1 999999.99
check "999999.99 on day 1, account 1" shows_total 1 999999.99
check "the grand total follows" grand_total 1000017.99
send_keys Enter
check "Enter on the empty date ends the entries" wait_for_text_at 19 5 "1. Select a New Working Month"

send_keys 3
check "Delete amounts opens its form" wait_for_text_at 18 5 "Deleting Quick S/I"
quick_form 5 3 10
check "10.00 taken off day 5, account 3: 15.30 left" shows_total 3 15.30
check "the grand total is 10.00 lower" grand_total 1000007.99
send_keys Enter
check "Enter on the empty date ends the delete" wait_for_text_at 19 5 "1. Select a New Working Month"

send_keys 5
check "the comments screen opens" wait_for_text_at 1 25 "Daily Sales/Income Comments"
check "it asks for a day" wait_for_text_at 20 10 "Date of Comment   [  ]"
send_text 15; send_keys Enter
check "day 15 asks for its comment" wait_for_text_at 22 10 "New Comment     : [          ]"
send_text Rain; send_keys Enter
check "day 15's comment is listed at row 8, column 34" wait_for_text_at 8 34 "Rain "
check "the day is asked again" wait_for_text_at 20 10 "Date of Comment   [  ]"
send_text 31; send_keys Enter
wait_for_text_at 22 10 "New Comment     : [          ]" || fail "day 31 asks for its comment"
send_text "Sunny, hot"; send_keys Enter
check "day 31's comment is listed at row 14, column 54" wait_for_text_at 14 54 "Sunny, hot"
send_keys Enter
check "Enter on the empty day leaves the comments" wait_for_text_at 19 5 "1. Select a New Working Month"
check "the quick totals are listed again" shows_total 3 15.30

send_keys R
check "R leaves the quick S/I menu" wait_main_menu
send_keys R
check_exit_restored 0 "quit with R"

# No entries: the 465 amounts start at line 3, account a's day d at line
# 2 + 31 (a - 1) + d; the comment of day d is at line 467 + d.
empty_month_file | with_lines \
  3 999999.99 \
  $((2 + 31 * 2 + 5)) 15 \
  $((2 + 31 * 2 + 12)) .3 \
  $((2 + 31 * 14 + 31)) -7.3 \
  $((467 + 15)) '"Rain      "' \
  $((467 + 31)) '"Sunny, hot"' >"$E2E_TMP/JUN.expected"
check_same_file "JUN.TMD holds the quick amounts and comments, nothing else" \
  "$E2E_TMP/JUN.expected" "$E2E_BOOKS/JUN.TMD"
# June is month 6 of a year starting in January: S/I account a's total is at
# line 722 + 15 * 5 + (a - 1).
with_lines \
  $((722 + 75 + 0)) 999999.99 \
  $((722 + 75 + 2)) 15.3 \
  $((722 + 75 + 14)) -7.3 <"$E2E_SRC/data/starter/SUMMARY.TMD" >"$E2E_TMP/SUMMARY.expected"
check_same_file "SUMMARY.TMD holds June's S/I totals, all else as it was" \
  "$E2E_TMP/SUMMARY.expected" "$E2E_BOOKS/SUMMARY.TMD"
check "no other file in the books folder changed" \
  books_as starter JUN.TMD SUMMARY.TMD HISTORY.TXT

e2e_finish
