#!/usr/bin/env bash
# The page survives what happens to the terminal behind the program's
# back: a stop (SIGTSTP) and fg, after which curses has cleared the screen;
# a terminal that stops reading while the descriptor is non-blocking (as
# another program may leave it), so that writes fail for a while. And the
# line-drawing set is used only for the pieces the terminal defines.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell
same_as_before() { [ "$(screen_colours)" = "$menu_screen" ]; }

e2e_launch
wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
send_keys Down
wait_until row_has_background 7 44 || fail "Down did not move the highlight"
menu_screen=$(screen_colours)

# A stop from another shell, then fg: the whole page comes back.
kill -TSTP "$E2E_PID"
check "stopped: the shell is back" wait_for_text "Stopped"
send_text fg
send_keys Enter
check "after fg the page is back exactly" wait_until same_as_before
send_keys Down
check "and the keys act on it" wait_until row_has_background 8 44
send_keys Up
wait_until same_as_before || fail "Up did not bring the highlight back"
send_keys R
# The shell went on to the line's next command when the program stopped,
# so there is no exit status to read.
check "quit after fg: the program is gone" wait_until eval '! alive'
check "quit after fg: alternate screen left" wait_until alt_screen_off
send_keys C-l

# A non-blocking descriptor and a terminal that stops reading: while tmux
# is stopped, keys put straight into the terminal's input (TIOCSTI) open
# and leave the P/E menu again and again, so that the program's writes
# find the terminal full; once tmux reads again the page is whole.
# The shell clears the flag before each command it reads, so the program
# is started through a wrapper that sets it.
cat >"$E2E_TMP/nonblocking" <<EOF_WRAP
#!/usr/bin/env python3
import fcntl, os
fcntl.fcntl(1, fcntl.F_SETFL, fcntl.fcntl(1, fcntl.F_GETFL) | os.O_NONBLOCK)
os.execv("$E2E_BIN", ["$E2E_BIN"])
EOF_WRAP
chmod +x "$E2E_TMP/nonblocking"
real_bin=$E2E_BIN
E2E_BIN=$E2E_TMP/nonblocking
e2e_launch
E2E_BIN=$real_bin
check "the terminal's descriptor is non-blocking" wait_until eval \
  'grep -qE "^flags:.*[4-7][0-9]{3}$" "/proc/$E2E_PID/fdinfo/1"'
wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
select_month mar || e2e_finish
send_keys 2
wait_for_text_at 19 5 "1. Select a new working month" || fail "no P/E menu"
send_keys R
wait_main_menu || fail "R did not leave the P/E menu"
menu_screen=$(screen_colours)
server=$(tm display-message -p '#{pid}')
kill -STOP "$server"
if python3 - "$E2E_PID" <<'EOF_PY'
import fcntl, os, sys, termios
fd = os.open(os.readlink("/proc/%s/fd/0" % sys.argv[1]), os.O_RDWR | os.O_NOCTTY)
for byte in b"2R" * 60:
    fcntl.ioctl(fd, termios.TIOCSTI, bytes([byte]))
EOF_PY
then
  sleep 1
  kill -CONT "$server"
  check "after the terminal read again the page is whole" wait_until same_as_before
else
  kill -CONT "$server"
  echo "SKIP: keys cannot be put into the terminal's input here (TIOCSTI)"
fi
send_keys R
check_exit_restored 0 "quit with a non-blocking terminal"
send_keys C-l

# Character 17 (the Enter key's arrow) under a locale without Unicode: the
# line-drawing set has no left arrow in xterm's or vt220's acsc, so a
# plain "<" stands for it, and the line pieces stay line pieces.
arrow_prompt() { screen_colours | grep -qF "Hit <"$'\x0e'"qqj"$'\x0f'" for Main Menu"; }
for term in xterm-256color vt220; do
  send_text "export TERM=$term LANG=C LC_ALL=C"
  send_keys Enter
  e2e_launch
  wait_main_menu 15 || { fail "$term: main menu never appeared"; e2e_finish; }
  send_keys 7
  wait_for_text "Company Name:[" || { fail "$term: no new-year set-up"; e2e_finish; }
  send_keys Enter
  send_text 2026
  send_keys Enter
  # tmux shows a line piece as its letter between SO and SI.
  check "$term, LANG=C: Hit <──┘ for Main Menu" wait_until arrow_prompt
  send_keys Enter
  wait_main_menu || fail "$term: Enter did not go back to the main menu"
  send_keys R
  check_exit_restored 0 "$term: quit with R"
  send_text "export LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=screen-256color"
  send_keys Enter C-l
done
e2e_finish
