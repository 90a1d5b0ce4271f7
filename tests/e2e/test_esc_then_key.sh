#!/usr/bin/env bash
# Esc with another key right behind it, within the Esc delay: that is how a
# terminal sends Alt held with the key, and the program reads it so. The
# menus ignore an Alt key without a sound, the fields beep and keep what
# was typed. Esc alone still acts once the delay is over, and Esc Esc is
# two Escs.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell
e2e_count_bells
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
highlight_on() { row_has_background "$1" 44 && ! row_has_background "$2" 44; }
check "highlight on line 1" highlight_on 6 7

# Alt-1 on the main menu: no month dialog, no sound.
send_text $'\e1'
send_keys Down
check "Alt-1 did nothing: Down moves the highlight to line 2" wait_until highlight_on 7 6
check "no month dialog" eval '! screen_text | grep -q "Enter month"'
# Esc and a Down arrow in one write, as some terminals send Alt-Down: an
# Alt key too, which the menu ignores.
send_text $'\e\eOB'
send_keys Down
check "Alt-Down ignored: Down moves the highlight to line 3" wait_until highlight_on 8 7
send_keys Home
wait_until highlight_on 6 8 || fail "Home did not go back to line 1"

select_month mar || e2e_finish
send_keys 2
wait_for_text_at 19 5 "1. Select a new working month" || { fail "no P/E menu"; e2e_finish; }
# Alt-R on the P/E menu: it does not leave the menu (let alone quit).
send_text $'\er'
send_keys 2
check "Alt-R ignored: 2 opens the entry form" wait_for_text_at 19 5 "Expense #  1 "
check "the program still runs" alive
quiet=$(bells)
[ "$quiet" -eq 0 ] || fail "a menu beeped at an Alt key ($quiet bells)"

send_text 3
send_keys Enter
wait_for_text_at 20 25 "Paid to    [" || { fail "no Paid to field"; e2e_finish; }
send_text AB
wait_for_text_at 20 37 "AB " || fail "AB not typed"
# Alt-A in the Paid to field: a beep, the form stays with what was typed.
send_text $'\ea'
check "Alt-A beeps" wait_until eval '[ "$(bells)" -gt 0 ]'
send_text C
check "Alt-A kept the form and its text: ABC" wait_for_text_at 20 37 "ABC "
check "still expense 1" text_at 19 5 "Expense #  1 "

# Esc alone, after the delay, still abandons the form.
send_keys Escape
check "Esc alone abandons the form" wait_for_text_at 19 5 "1. Select a new working month"
# Esc Esc in one write: two Escs, the first leaves the P/E menu and the
# second does nothing on the main menu.
send_text $'\e\e'
check "Esc Esc: back on the main menu" wait_main_menu
check "the program still runs" alive
send_keys R
check_exit_restored 0 "quit with R"
nothing_new() { [ -z "$(written_books)" ]; }
check "no entry saved from the abandoned form" eval 'nothing_new && ! grep -q ABC "$E2E_BOOKS/MAR.TMD"'

e2e_finish
