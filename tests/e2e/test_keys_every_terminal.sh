#!/usr/bin/env bash
# Under each terminal type: the cursor keys, Home and End act in both cursor
# modes (a terminal left in the other one, or a multiplexer under another
# TERM, still has its arrows); the Linux console's F1 to F5 and a pasted
# title sequence type nothing into a field; and quitting leaves the shell's
# screen as it was, its prompt right under the line that started the
# program, with no cursor move after the normal screen is back.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell

# The highlight bar on menu row N: on a terminal of any colours (or none,
# as vt220, where it is in reverse) the one row of the menu whose colours
# differ from those of all the others.
looks() { screen_colours | sed -n "${1}p" | grep -oE $'\e\\[[0-9;]*m' | tr -d '\n'; }
bar_on() {
  local row bar other=
  bar=$(looks "$1")
  for row in 6 7 8 9 10 11 12 13; do
    [ "$row" = "$1" ] && continue
    local this
    this=$(looks "$row")
    [ "$this" != "$bar" ] || return 1
    [ -z "$other" ] && other=$this
    [ "$this" = "$other" ] || return 1
  done
}
# hex BYTES...: sent to the program as they stand.
hex() { tm send-keys -t e2e -H "$@"; }

ESC=1b
for term in linux xterm-256color tmux-256color screen rxvt-unicode vt220; do
  send_keys C-l
  wait_until eval '[ "$(screen_row 2)" = "" ]'
  send_text "export TERM=$term; echo start-$term"
  send_keys Enter
  wait_for_text "start-$term" || { fail "$term: the shell did not answer"; continue; }
  # The line that starts the program, typed; the row it ends on is where
  # the shell's next line belongs after the program.
  rm -f "$E2E_TMP/pid"
  line="sh -c 'echo \$\$ >\"\$1\"; exec \"\$0\"' '$E2E_BIN' '$E2E_TMP/pid'; echo \"rc=\$?\""
  send_text "$line"
  command_row=$(( $(tm display-message -p -t e2e '#{cursor_y}') + 1 ))
  script="$E2E_TMP/out-$term"
  send_keys Enter
  wait_main_menu 15 || { fail "$term: main menu never appeared"; continue; }
  E2E_PID=$(cat "$E2E_TMP/pid")
  wait_until bar_on 6 || fail "$term: the bar starts on line 1"

  # Normal cursor mode (Esc [), then application mode (Esc O).
  for intro in 5b 4f; do
    mode=$([ $intro = 5b ] && echo "Esc [" || echo "Esc O")
    hex $ESC $intro 42
    check "$term, $mode B: Down" wait_until bar_on 7
    hex $ESC $intro 41
    check "$term, $mode A: Up" wait_until bar_on 6
    hex $ESC $intro 46
    check "$term, $mode F: End" wait_until bar_on 13
    hex $ESC $intro 48
    check "$term, $mode H: Home" wait_until bar_on 6
  done
  for pair in "34 7e 31 7e" "38 7e 37 7e"; do
    set -- $pair
    hex $ESC 5b "$1" "$2"
    check "$term, Esc [ $(printf "\\x$1")~: End" wait_until bar_on 13
    hex $ESC 5b "$3" "$4"
    check "$term, Esc [ $(printf "\\x$3")~: Home" wait_until bar_on 6
  done

  # The new-year form's first field: nothing but the letter typed after
  # the Linux console's F1 to F5 and a pasted title reaches it.
  send_keys 7
  wait_for_text_at 6 17 "Company Name:[" || { fail "$term: no new-year form"; continue; }
  hex $ESC 5b 5b 41 $ESC 5b 5b 42 $ESC 5b 5b 45
  hex $ESC 5d 30 3b 58 07
  send_text "k"
  check "$term: only the typed letter is in the field" wait_for_text_at 6 17 "Company Name:[k "
  check "$term: the pasted title did not reach the window" \
    eval '[ "$(tm display-message -p -t e2e "#{pane_title}")" != X ]'
  send_keys Escape
  wait_main_menu || fail "$term: Esc did not leave the form"
  send_keys R
  check "$term: quit with R" wait_for_text "rc=0"
  if [ -n "$(tput -T "$term" rmcup)" ]; then
    check "$term: the shell's next line right under the command" \
      eval '[ "$(screen_row $((command_row + 1)))" = "rc=0" ]'
    check "$term: the lines above kept their place" \
      eval '[ "$(screen_row 1)" = "E2E$ export TERM=$term; echo start-$term" ]'
  else
    # No screen of its own: the program leaves a cleared page.
    check "$term: the shell's next line at the top of a cleared page" wait_for_text_at 1 1 "rc=0"
  fi
  check "$term: the program is gone" wait_until eval '! alive'
done

# A fatal stop: its message lands under the shell's last line, where the
# shell's prompt was, not on the bottom row.
for term in xterm-256color screen; do
  send_keys C-l
  wait_until eval '[ "$(screen_row 2)" = "" ]'
  send_text "export TERM=$term; echo stop-$term"
  send_keys Enter
  wait_for_text "stop-$term" || { fail "$term: the shell did not answer"; continue; }
  mv "$E2E_BOOKS/MAR.TMD" "$E2E_TMP/MAR.TMD"
  send_text "'$E2E_BIN'; echo \"rc=\$?\""
  command_row=$(( $(tm display-message -p -t e2e '#{cursor_y}') + 1 ))
  send_keys Enter
  wait_main_menu 15 || { fail "$term: main menu never appeared"; continue; }
  send_keys 1
  wait_for_text_at 13 20 "Enter month:[   ]" || fail "$term: no month prompt"
  send_text mar
  send_keys Enter
  check "$term: the fatal stop ends with status 1" wait_for_text "rc=1"
  check "$term: its message right under the command" \
    eval '[ "$(screen_row $((command_row + 1)))" = "File is missing. Refer to manual and check disk." ]'
  mv "$E2E_TMP/MAR.TMD" "$E2E_BOOKS/MAR.TMD"
done

# The bytes themselves: after the normal screen comes back (rmcup) curses
# may put the keypad back, but no cursor move and no text follow.
if command -v script >/dev/null 2>&1; then
  for term in xterm-256color tmux-256color screen; do
    rm -f "$E2E_TMP/typescript"
    send_text "TERM=$term script -q -c '$E2E_BIN' '$E2E_TMP/typescript'; echo \"rc=\$?\""
    send_keys C-l Enter
    wait_main_menu 15 || { fail "$term under script: main menu never appeared"; continue; }
    send_keys R
    wait_for_text "rc=0" || fail "$term under script: no exit"
    after=$(python3 - "$E2E_TMP/typescript" "$term" <<'EOF'
import subprocess, sys
data = open(sys.argv[1], 'rb').read()
rmcup = subprocess.run(['tput', '-T', sys.argv[2], 'rmcup'], capture_output=True).stdout
rmkx = subprocess.run(['tput', '-T', sys.argv[2], 'rmkx'], capture_output=True).stdout
at = data.rfind(rmcup)
rest = data[at + len(rmcup):] if at >= 0 else b'no rmcup'
rest = rest.split(b'\nScript done', 1)[0]  # script's own last line
# What xterm's rmcup may bring (restore the title) and curses' keypad reset.
for allowed in (b'\x1b[23;0;0t', b'\r', rmkx):
    rest = rest.replace(allowed, b'', 1)
print(repr(rest))
EOF
)
    check "$term: nothing after rmcup but the keypad reset (got $after)" eval '[ "$after" = "b'"''"'" ]'
  done
fi

e2e_finish
