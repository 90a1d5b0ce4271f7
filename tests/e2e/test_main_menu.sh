#!/usr/bin/env bash
# The real binary at 80x25 on a copy of the starter books: the main menu as
# the user sees it (text, box, highlight colour), keys that must not kill or
# upset it, an idle program that sleeps, and a quit that leaves the shell's
# terminal as it was.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
e2e_start_shell
e2e_launch

check "splash screen shown" wait_for_text "An Easy Accounting System" 10
wait_for_text_at 6 15 "1. Select a New Working Month" 15 || { fail "main menu never appeared"; e2e_finish; }

menu_lines=(
  "1. Select a New Working Month"
  "2. Purchases/Expenses Menu"
  "3. Detailed Sales/Income Menu"
  "4. Quick Sales/Income Menu"
  "5. Screen Reports Menu"
  "6. Printed Reports Menu"
  "7. Create Monthly Files for a New Year"
  "R. Return to DOS/Quit"
)
menu_intact() {
  local i
  for i in "${!menu_lines[@]}"; do text_at $((6 + i)) 15 "${menu_lines[$i]}" || return 1; done
}
for i in "${!menu_lines[@]}"; do
  check "menu row $((6 + i)) col 15: ${menu_lines[$i]}" text_at $((6 + i)) 15 "${menu_lines[$i]}"
done

check "title row" text_at 1 15 "       The Tallimon     Ver: 3.0"
check "company name row" text_at 2 15 "Company Name: MY COMPANY"
check "starting month at column 49" text_at 2 49 " Starting: "
check "main menu title" text_at 3 15 "Main Menu "
check "working month label at column 49" text_at 3 49 " Working Month:"

rule=$(printf '═%.0s' $(seq 59))
check "box top in double lines" text_at 4 11 "╔${rule}╗"
check "box bottom in double lines" text_at 17 11 "╚${rule}╝"
box_sides() {
  local r
  for r in $(seq 5 16); do
    text_at "$r" 11 "║" && text_at "$r" 71 "║" || return 1
  done
}
check "box sides in double lines" box_sides

highlight_on() { row_has_background "$1" 44 && ! row_has_background "$2" 44; }
check "highlight (blue background) on line 1" highlight_on 6 7
tm send-keys -t e2e Down
check "Down moves the highlight to line 2" wait_until highlight_on 7 6

# Idle at the menu the program must be asleep in the terminal, not polling.
hz=$(getconf CLK_TCK)
before=$(cpu_ticks "$E2E_PID")
start=$(date +%s%N)
sleep 3
after=$(cpu_ticks "$E2E_PID")
elapsedMs=$((($(date +%s%N) - start) / 1000000))
cpuMs=$(((after - before) * 1000 / hz))
echo "idle: ${cpuMs} ms of CPU in ${elapsedMs} ms"
check "idle CPU under 1% of a core" test $((cpuMs * 100)) -lt "$elapsedMs"

# Keys that would stop or suspend a cooked-mode program arrive as ordinary
# characters; the Down after them shows they were all read.
tm send-keys -t e2e C-c C-z 'C-\' Down
check "after Ctrl-C, Ctrl-Z, Ctrl-\\ the menu still answers" wait_until highlight_on 8 7
check "after Ctrl-C, Ctrl-Z, Ctrl-\\ the program runs" alive

# A paste of 500 characters (no digit, no R: none of them is a choice) and
# keys the program does not know. Alt-x arrives as Esc and x, neither of
# which is a choice here.
paste=$(printf 'abcdefghijklmnopqstuvwxyz ABCDEFGHIJKLMNOPQSTUVWXYZ.,;-=+*/%.0s' $(seq 9) | head -c 500)
tm set-buffer -b junk -- "$paste"
tm paste-buffer -b junk -t e2e
tm send-keys -t e2e F12 F11 BTab M-x M-q Up
check "after a paste and F12/Alt-x the menu still answers" wait_until highlight_on 7 8
check "after a paste and F12/Alt-x the program runs" alive
check "after a paste and F12/Alt-x the menu is intact" menu_intact

# A choice that needs a working month only shows the notice.
tm send-keys -t e2e 2
check "choice 2 without a month shows the notice" wait_for_text_at 21 25 "Please select working month"
tm send-keys -t e2e Space
notice_gone() { ! text_at 21 25 "Please select working month"; }
check "a key takes the notice away" wait_until notice_gone

tm send-keys -t e2e R
check_exit_restored 0 "quit with R"
tm send-keys -t e2e -l 'echo "$((6 * 7))"'
tm send-keys -t e2e Enter
shell_answers() { screen_text | grep -qx '42 *'; }
check "the shell takes typed commands again" wait_until shell_answers
check "no working month: no file written" books_as starter

e2e_finish
