#!/usr/bin/env bash
# Terminals without a screen of their own for full-screen programs (the
# Linux console, vt100, vt220): quitting leaves a cleared page, as the
# others give the shell its screen back. NO_COLOR: no colour at all, the
# highlight bar and the title row in reverse as on a monochrome terminal.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell

# only_the_shell: the screen holds the shell's lines and nothing of the
# program's pages.
only_the_shell() { ! screen_text | grep -qE 'Main Menu|Tallimon|═|[|]'; }

for term in linux vt100 vt220; do
  send_text "export TERM=$term"
  send_keys Enter
  e2e_launch
  wait_main_menu 15 || { fail "$term: main menu never appeared"; e2e_finish; }
  send_keys R
  check_exit_restored 0 "$term: quit with R"
  check "$term: the last menu is gone from the screen" only_the_shell
  check "$term: the prompt at the top of the cleared page" wait_for_text_at 1 1 "rc=0"
  send_keys C-l
done

# colour_codes: SGR colour codes anywhere on the screen (30-38, 40-48,
# 90-97, 100-107); 39 and 49, the terminal's own colours, are no colour.
colour_codes() { screen_colours | grep -qE $'\e\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9;]*)?m'; }
reverse_on() { screen_colours | sed -n "${1}p" | grep -qE $'\e\\[([0-9]+;)*7(;[0-9]+)*m'; }
highlight_on() { reverse_on "$1" && ! reverse_on "$2"; }

send_text "export TERM=screen-256color NO_COLOR=1"
send_keys Enter
e2e_launch
wait_main_menu 15 || { fail "NO_COLOR: main menu never appeared"; e2e_finish; }
check "NO_COLOR: no colour on the screen" eval '! colour_codes'
check "NO_COLOR: the title row in reverse" reverse_on 1
check "NO_COLOR: the highlight bar in reverse on line 1" highlight_on 6 7
send_keys Down
check "NO_COLOR: the bar moves to line 2" wait_until highlight_on 7 6
send_keys R
check_exit_restored 0 "NO_COLOR: quit with R"

# Set but empty, NO_COLOR asks for nothing (no-color.org).
send_text "export NO_COLOR="
send_keys Enter
e2e_launch
wait_main_menu 15 || { fail "empty NO_COLOR: main menu never appeared"; e2e_finish; }
check "empty NO_COLOR: the screens in colour" colour_codes
send_keys R
check_exit_restored 0 "empty NO_COLOR: quit with R"
e2e_finish
