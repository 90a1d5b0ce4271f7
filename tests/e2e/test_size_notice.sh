#!/usr/bin/env bash
# The size notice in windows narrower than the notice: wrapped at its
# blanks to the window's width, as many lines as the window holds; the
# screen comes back whole at 80x25.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
e2e_start_shell
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
menu_screen=$(screen_colours)

# notice_is LINE...: the first rows of the screen are these lines.
notice_is() {
  local i=1 line
  for line in "$@"; do
    [ "$(screen_row "$i" | sed 's/ *$//')" = "$line" ] || return 1
    i=$((i + 1))
  done
}

tm resize-window -t e2e -x 30 -y 10
check "30 wide: the notice in three lines" wait_until notice_is \
  "Tallimon needs a window of at" "least 80x25. Please make it" "larger."
rest_blank() { [ -z "$(screen_text | sed -n '4,$p' | tr -d ' \n')" ]; }
check "30 wide: nothing below the notice" rest_blank

tm resize-window -t e2e -x 8 -y 3
check "8x3: as much of the notice as fits" wait_until notice_is "Tallimon" "needs a" "window"

tm resize-window -t e2e -x 80 -y 25
same_as_before() { [ "$(screen_colours)" = "$menu_screen" ]; }
check "back at 80x25 the menu returns exactly" wait_until same_as_before

kill -TERM "$E2E_PID"
check_exit_restored 143 "SIGTERM"
e2e_finish
