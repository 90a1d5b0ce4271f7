#!/usr/bin/env bash
# The numeric keypad in a terminal that puts it in application mode and
# whose terminfo does not list its keys (TERM=screen, as inside tmux): its
# digits, point, minus and Enter act as the same keys on the main keyboard.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
send_keys KP7
check "keypad 7 chooses line 7" wait_for_text_at 3 15 "Create Monthly files for a New Year"
send_keys KP1 KP2 KP. KP- KP0 KP9 KP+ KP*
check "keypad keys are typed into the field" wait_for_text_at 6 17 "Company Name:[12.-09+*            ]"
send_keys KPEnter
cursor_in_year() { [ "$(tm display-message -p -t e2e '#{cursor_x},#{cursor_y}')" = "30,6" ]; }
check "keypad Enter leaves the field for the next one" wait_until cursor_in_year
send_keys Escape
wait_main_menu || fail "Esc did not leave the set-up"
send_keys End KPEnter
check_exit_restored 0 "keypad Enter on the R line"
nothing_written() { [ -z "$(written_books)" ]; }
check "no file written" nothing_written

e2e_finish
