#!/usr/bin/env bash
# The real binary on a copy of the starter books: a month name that is no
# month is refused with a beep, "jul" is taken as JUL and shown in the title
# rows, and quitting writes exactly two files, JUL.TMD and then SUMMARY.TMD,
# holding what was loaded (nothing was entered), in the files' own format.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
check "no working month yet: a blank bar in the title rows" wait_for_text_at 3 49 " Working Month:      "

send_keys 1
wait_for_text_at 13 20 "Enter month:[   ]" || { fail "no month prompt"; e2e_finish; }
bell_flag() { [ "$(tm display-message -p -t e2e '#{window_bell_flag}')" = "$1" ]; }
check "no beep before a name is typed" bell_flag 0
send_text xyz
check "the typed name shows in the field" wait_for_text_at 13 20 "Enter month:[xyz]"
send_keys Enter
check "XYZ is refused: the field is asked again, empty" wait_for_text_at 13 20 "Enter month:[   ]"
check "XYZ is refused with a beep" wait_until bell_flag 1
send_text jul
send_keys Enter
check "jul is taken: the main menu comes back" wait_main_menu
check "the title rows show JUL as the working month" wait_for_text_at 3 49 " Working Month: JUL "
month_in_reverse() { screen_colours | sed -n 3p | grep -qE $'\e\\[30m\e\\[47m JUL '; }
check "the working month stands in black on white" wait_until month_in_reverse
check "nothing is written while a month is only selected" test -z "$(written_books)"

send_keys R
check_exit_restored 0 "quit with R"

# The month and the summary would be saved with the bytes they hold.
check "quitting with nothing changed wrote nothing" test -z "$(written_books)"
empty_month_file >"$E2E_TMP/empty.TMD"
check_same_file "JUL.TMD is an empty month (498 lines, CR LF)" "$E2E_TMP/empty.TMD" "$E2E_BOOKS/JUL.TMD"
check_same_file "JUL.TMD is the starter's, byte for byte" "$E2E_SRC/data/starter/JUL.TMD" "$E2E_BOOKS/JUL.TMD"
check_same_file "SUMMARY.TMD is the starter's, byte for byte" "$E2E_SRC/data/starter/SUMMARY.TMD" "$E2E_BOOKS/SUMMARY.TMD"
check "no other file in the books folder changed" \
  books_as starter JUL.TMD SUMMARY.TMD

e2e_finish
