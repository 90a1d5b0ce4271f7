#!/usr/bin/env bash
# Esc with another key right behind it, both in one read (a paste, a slow
# link, Alt held): the program takes Esc and then that key, in turn.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
highlight_on() { row_has_background "$1" 44 && ! row_has_background "$2" 44; }
check "highlight on line 1" highlight_on 6 7

# Esc and a Down arrow in one write: Esc does nothing here, Down moves on.
send_text $'\e\eOB'
check "Esc then Down: the highlight moves to line 2" wait_until highlight_on 7 6

# In the new-year set-up, Esc and "7" together: Esc leaves the set-up and
# 7 opens it again, with its fields blank.
send_keys 7
wait_for_text_at 6 17 "Company Name:[" || { fail "no new-year set-up"; e2e_finish; }
send_text AB
check "AB typed into the company name" wait_for_text_at 6 17 "Company Name:[AB                  ]"
send_text $'\e7'
check "Esc then 7: the set-up opened afresh" wait_for_text_at 6 17 "Company Name:[                    ]"
check "the set-up's title is shown" text_at 3 15 "Create Monthly files for a New Year"

# Esc and a letter that is no choice: back on the main menu, nothing else.
send_text $'\ex'
check "Esc then x: the main menu" wait_main_menu
send_keys R
check_exit_restored 0 "quit with R"
nothing_written() { [ -z "$(written_books)" ]; }
check "no file written" nothing_written

e2e_finish
