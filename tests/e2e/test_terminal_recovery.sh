#!/usr/bin/env bash
# The real binary when the window changes size and when it is told to stop:
# a window under 80x25 gets a one-line notice and keys wait; the screen comes
# back cell for cell when the window is large enough; a larger window shows
# it at the top left; SIGTERM and SIGHUP end it with the terminal restored.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
e2e_start_shell
e2e_launch

wait_for_text_at 6 15 "1. Select a New Working Month" 15 || { fail "main menu never appeared"; e2e_finish; }
tm send-keys -t e2e Down
wait_until row_has_background 7 44 || fail "Down did not move the highlight"
menu_screen=$(screen_colours)

notice="Tallimon needs a window of at least 80x25"
tm resize-window -t e2e -x 70 -y 20
check "a 70x20 window shows the size notice" wait_for_text_at 1 1 "$notice"
# Keys typed blind must not act: Down would move the bar.
tm send-keys -t e2e Down Down
sleep 0.3
check "the program runs while the window is small" alive

tm resize-window -t e2e -x 80 -y 25
same_as_before() { [ "$(screen_colours)" = "$menu_screen" ]; }
check "back at 80x25 the screen returns exactly" wait_until same_as_before

tm resize-window -t e2e -x 100 -y 30
check "a 100x30 window shows the menu at the top left" wait_for_text_at 6 15 "1. Select a New Working Month"
check "the box keeps its place in a larger window" text_at 4 11 "╔═"
beyond() {
  local row4
  row4=$(screen_row 4)
  [ -z "$(screen_text | sed -n '26,30p' | tr -d ' \n')" ] && [ -z "$(tr -d ' ' <<<"${row4:80}")" ]
}
check "nothing drawn beyond 80x25" beyond
tm resize-window -t e2e -x 80 -y 25
check "the highlight stayed on line 2" wait_until same_as_before

kill -TERM "$E2E_PID"
check_exit_restored 143 "SIGTERM"

e2e_launch
wait_for_text_at 6 15 "1. Select a New Working Month" 15 || { fail "main menu never appeared again"; e2e_finish; }
kill -HUP "$E2E_PID"
check_exit_restored 129 "SIGHUP"

e2e_finish
