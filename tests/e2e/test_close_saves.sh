#!/usr/bin/env bash
# The real binary on a copy of the starter books, when the user does not
# quit: an expense is entered in MAR and the program is then told to stop
# (SIGTERM) while it waits in the entry form, and in a second run the tmux
# window itself is closed (the terminal hangs up). Both times the program
# ends with the terminal restored and MAR.TMD and SUMMARY.TMD hold the
# expense, as quitting would have left them.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
e2e_start_shell

entry='3,"Zenith Fuel Co                ","                              ","      ",7,40.25'
expect_saved() {
  {
    printf '1\r\n%s\r\n' "$entry"
    empty_month_file | tail -n +2
  } >"$E2E_TMP/MAR.expected"
  check_same_file "$1: MAR.TMD holds the expense" "$E2E_TMP/MAR.expected" "$E2E_BOOKS/MAR.TMD"
  with_lines 128 40.25 <"$E2E_SRC/data/starter/SUMMARY.TMD" >"$E2E_TMP/SUMMARY.expected"
  check_same_file "$1: SUMMARY.TMD holds its total" "$E2E_TMP/SUMMARY.expected" "$E2E_BOOKS/SUMMARY.TMD"
}

enter_expense() {
  wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
  select_month mar || e2e_finish
  send_keys 2
  wait_for_text_at 17 5 "Purchase/Expense Menu" || { fail "no P/E menu"; e2e_finish; }
  send_keys 2
  wait_for_text_at 19 5 "Expense #  1 " || { fail "no entry form"; e2e_finish; }
  local field
  for field in 3 "Zenith Fuel Co" "" "" 7 40.25; do
    [ -z "$field" ] || send_text "$field"
    send_keys Enter
  done
  check "the form asks for expense 2" wait_for_text_at 19 5 "Expense #  2 "
}

e2e_launch
enter_expense
kill -TERM "$E2E_PID"
check_exit_restored 143 "SIGTERM in the entry form"
expect_saved "SIGTERM"

# Again from the starter books, and this time the window goes away.
cp "$E2E_SRC"/data/starter/* "$E2E_BOOKS"/
e2e_launch
enter_expense
pid=$E2E_PID
tm kill-pane -t e2e 2>/dev/null || true
gone() { ! kill -0 "$pid" 2>/dev/null; }
check "the program ends when its window is closed" wait_until gone
expect_saved "window closed"

e2e_finish
