#!/usr/bin/env bash
# The books folder renamed while the program runs (from a file manager or
# another shell): quitting still saves the working month and the summary,
# into the folder under its new name.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
e2e_start_shell
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
select_month mar || { fail "MAR did not become the working month"; e2e_finish; }
# The two files with LF line ends, as another tool may leave them: read as
# the same books, but not the bytes the program writes, so quitting saves
# them (with nothing to save it would write nothing).
sed -i 's/\r$//' "$E2E_BOOKS/MAR.TMD" "$E2E_BOOKS/SUMMARY.TMD"
age_books
mv "$E2E_BOOKS" "$E2E_TMP/books-2026"
E2E_BOOKS="$E2E_TMP/books-2026"
send_keys R
check_exit_restored 0 "quit after the rename"
saved() { [ "$(written_books | tr '\n' ' ')" = "HISTORY.TXT MAR.TMD SUMMARY.TMD " ]; }
check "the month and the summary are saved in the renamed folder" saved

e2e_finish
