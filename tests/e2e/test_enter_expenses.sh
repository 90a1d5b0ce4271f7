#!/usr/bin/env bash
# The real binary on a copy of the starter books: two expenses typed into the
# entry form of the Purchases/Expenses menu, both on account 7, the first
# deleted by its number; after quitting, MAR.TMD holds only the second, in
# the record syntax with its texts padded, and SUMMARY.TMD holds its amount
# alone as account 7's March total (so the deleted amount was added and then
# taken off again).
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
e2e_start_shell
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
select_month mar || e2e_finish

send_keys 2
wait_for_text_at 17 5 "Purchase/Expense Menu" || { fail "no P/E menu"; e2e_finish; }
wait_for_text_at 19 5 "1. Select a new working month" || { fail "no P/E menu lines"; e2e_finish; }

# type_expense DAY PAIDTO COMMENT CHECK ACCOUNT AMOUNT: one form, field by
# field, each left with Enter.
type_expense() {
  local field
  for field in "$@"; do
    [ -z "$field" ] || send_text "$field"
    send_keys Enter
  done
}

send_keys 2
check "Enter opens the empty form for expense 1" wait_for_text_at 19 5 "Expense #  1 "
check "the form's date field" wait_for_text_at 19 25 "Date       [  ]"
type_expense 3 "Zenith Fuel Co" "" "" 7 40.25
check "expense 1 taken: the form asks for expense 2" wait_for_text_at 19 5 "Expense #  2 "
check "the form is empty again" wait_for_text_at 20 25 "Paid to    [                              ]"
type_expense 5 "Acme Supply" "paper, toner" 101 7 12.5
check "expense 2 taken: the form asks for expense 3" wait_for_text_at 19 5 "Expense #  3 "
send_keys Enter
check "Enter on the empty date ends the entries" wait_for_text_at 19 5 "1. Select a new working month"

send_keys 3
check "Delete asks for an expense number" wait_for_text_at 19 5 "Expense # [   ]"
check "the action is named" wait_for_text_at 18 5 "Deleting P/E"
send_text 1
send_keys Enter
check "expense 1 is shown for deletion" wait_for_text_at 20 37 "Zenith Fuel Co"
check "its amount in the form" wait_for_text_at 24 37 "40.25"
check "the delete asks to verify" wait_for_text_at 20 10 "Verify..."
check "Y deletes, N cancels" wait_until eval 'text_at 21 10 "Y-Delete" && text_at 22 10 "N-Cancel"'
send_keys Y
check "after Y the next number is asked" wait_for_text_at 19 5 "Expense # [   ]"
check "the form is blank again" wait_for_text_at 20 25 "Paid to    [                              ]"
send_keys Enter
check "Enter on the empty number ends the delete" wait_for_text_at 19 5 "1. Select a new working month"

send_keys R
check "R leaves the P/E menu" wait_main_menu
send_keys R
check_exit_restored 0 "quit with R"

entry='5,"Acme Supply                   ","paper, toner                  ","101   ",7,12.5'
{
  printf '1\r\n%s\r\n' "$entry"
  empty_month_file | tail -n +2
} >"$E2E_TMP/MAR.expected"
check_same_file "MAR.TMD holds the one expense left, and nothing else" \
  "$E2E_TMP/MAR.expected" "$E2E_BOOKS/MAR.TMD"
# March is month 3 of a year starting in January: account 7's line is
# 2 + 60 * 2 + 6.
with_lines 128 12.5 <"$E2E_SRC/data/starter/SUMMARY.TMD" >"$E2E_TMP/SUMMARY.expected"
check_same_file "SUMMARY.TMD holds 12.5 for account 7 in March, all else as it was" \
  "$E2E_TMP/SUMMARY.expected" "$E2E_BOOKS/SUMMARY.TMD"
check "no other file in the books folder changed" \
  books_as starter MAR.TMD SUMMARY.TMD HISTORY.TXT
# Each confirmed change is a change set of the history, in its words.
check "HISTORY.TXT tells the two entries and the deletion" eval \
  'grep -c ": Entering P/E$" "$E2E_BOOKS/HISTORY.TXT" | grep -qx 2 &&
   grep -q "^  MAR P/E entry 1 deleted: " "$E2E_BOOKS/HISTORY.TXT" &&
   grep -q ": Deleting P/E$" "$E2E_BOOKS/HISTORY.TXT"'

e2e_finish
