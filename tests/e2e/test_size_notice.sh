#!/usr/bin/env bash
# The size notice under the terminal types people run: at 80x24 (the usual
# default window) it is legible, names the size the window has and needs,
# and nothing of the page stays beside it; in narrow windows it wraps at its
# blanks; the screen comes back whole at 80x25; Q or Esc on the notice
# quits, saving the working month as the main menu's quit does.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell

# notice_is LINE...: the first rows of the screen are these lines, and the
# rest of the screen is blank.
notice_is() {
  local i=1 line
  for line in "$@"; do
    [ "$(screen_row "$i" | sed 's/ *$//')" = "$line" ] || return 1
    i=$((i + 1))
  done
  [ -z "$(screen_text | sed -n "$i,\$p" | tr -d ' \n')" ]
}
# legible: the notice's first row is not drawn in black (on the black the
# program's screens use).
legible() { ! screen_colours | sed -n 1p | grep -qE $'\e\\[([0-9]+;)*30(;[0-9]+)*m'; }
same_as_before() { [ "$(screen_colours)" = "$menu_screen" ]; }

for term in tmux-256color screen xterm-256color vt220 linux; do
  send_text "export TERM=$term"
  send_keys Enter
  e2e_launch
  wait_main_menu 15 || { fail "$term: main menu never appeared"; e2e_finish; }
  menu_screen=$(screen_colours)
  tm resize-window -t e2e -x 80 -y 24
  check "$term: at 80x24 the notice, and nothing else on the screen" wait_until notice_is \
    "Tallimon needs a window of at least 80x25; this one is 80x24. Please make it" \
    "larger, or press Q or Esc to quit."
  check "$term: the notice is legible" legible
  send_keys Down Down R
  sleep 0.3
  check "$term: other keys wait while the notice is up" alive
  tm resize-window -t e2e -x 80 -y 25
  check "$term: back at 80x25 the menu returns exactly" wait_until same_as_before
  send_keys R
  check_exit_restored 0 "$term: quit with R"
  send_keys C-l
done

send_text "export TERM=screen-256color"
send_keys Enter
e2e_launch
wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
tm resize-window -t e2e -x 30 -y 10
check "30 wide: the notice wrapped at its blanks" wait_until notice_is \
  "Tallimon needs a window of at" "least 80x25; this one is" "30x10. Please make it larger," "or press Q or Esc to quit."
tm resize-window -t e2e -x 8 -y 3
check "8x3: as much of the notice as fits" wait_until notice_is "Tallimon" "needs a" "window"
tm resize-window -t e2e -x 80 -y 25
check "back at 80x25 the menu returns" wait_main_menu
send_keys Escape
tm resize-window -t e2e -x 80 -y 24
wait_until notice_is "Tallimon needs a window of at least 80x25; this one is 80x24. Please make it" \
  "larger, or press Q or Esc to quit." || fail "no notice at 80x24"
send_keys Escape
check_exit_restored 0 "Esc on the notice"
nothing_written() { [ -z "$(written_books)" ]; }
check "with no working month nothing is written" nothing_written

# With a month open, Q on the notice saves it as quitting does: the month's
# file and the summary.
tm resize-window -t e2e -x 80 -y 25
e2e_launch
wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
select_month feb || fail "FEB was not selected"
# LF line ends, as another tool may leave them: the same books, not the
# program's bytes, so the save on the way out writes both files.
sed -i 's/\r$//' "$E2E_BOOKS/FEB.TMD" "$E2E_BOOKS/SUMMARY.TMD"
age_books
tm resize-window -t e2e -x 80 -y 24
wait_for_text_at 1 1 "Tallimon needs a window" || fail "no notice at 80x24"
send_keys q
check_exit_restored 0 "q on the notice"
check "the month and the summary were saved, and told in the history" [ "$(written_books | tr '\n' ' ')" = "FEB.TMD HISTORY.TXT SUMMARY.TMD " ]
e2e_finish
