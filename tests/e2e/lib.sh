# Helpers for driving the real tallimon binary in a detached tmux session
# at 80x25. Source it, then call e2e_init "$@" with the binary and the
# source folder. Every wait polls the screen with a deadline; nothing sleeps
# for a guessed time.

export LC_ALL=C.UTF-8   # bash counts columns in characters, not bytes
unset TMUX

E2E_FAILED=0

e2e_cleanup() {
  if [ -n "${E2E_SOCKET:-}" ]; then
    tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
    if [ -n "${E2E_SOCKET_PATH:-}" ]; then rm -f "$E2E_SOCKET_PATH"; fi
  fi
  # The pane's shell may still write its last file while the server goes.
  if [ -n "${E2E_TMP:-}" ] && [ -d "$E2E_TMP" ]; then
    rm -rf "$E2E_TMP" 2>/dev/null || { sleep 0.2; rm -rf "$E2E_TMP"; }
  fi
}

# e2e_init BINARY SOURCE_DIR: checks the tools, makes the scratch folder and
# arranges for the tmux server and the folder to go on any exit.
e2e_init() {
  E2E_BIN=$(readlink -f "${1:?usage: test.sh BINARY SOURCE_DIR}")
  E2E_SRC=$(readlink -f "${2:?usage: test.sh BINARY SOURCE_DIR}")
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed; the real-terminal tests need it"
    exit 0
  fi
  [ -x "$E2E_BIN" ] || { echo "FAIL: no binary at $E2E_BIN"; exit 1; }
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tallimon-e2e.XXXXXX")
  E2E_SOCKET="tallimon-e2e-$$-$RANDOM"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM HUP
}

# e2e_books NAME: a fresh books folder holding a copy of data/NAME.
e2e_books() {
  E2E_BOOKS="$E2E_TMP/books"
  mkdir -p "$E2E_BOOKS"
  cp -R "$E2E_SRC/data/$1/." "$E2E_BOOKS/"
  if [ -z "$(ls -A "$E2E_BOOKS")" ]; then fail "data/$1 holds no books"; e2e_finish; fi
}

# e2e_empty_books: a books folder with nothing in it.
e2e_empty_books() {
  E2E_BOOKS="$E2E_TMP/books"
  mkdir -p "$E2E_BOOKS"
}

tm() { tmux -L "$E2E_SOCKET" "$@"; }

# e2e_start_shell: an interactive shell in an 80x25 pane, prompt "E2E$ ".
e2e_start_shell() {
  printf 'set -g status off\nset -g history-limit 0\n' >"$E2E_TMP/tmux.conf"
  tm -f "$E2E_TMP/tmux.conf" new-session -d -s e2e -x 80 -y 25 -c "$E2E_BOOKS" \
    env -i HOME="$E2E_TMP" PATH="$PATH" TERM=screen-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    PS1='E2E$ ' bash --norc --noprofile -i
  E2E_SOCKET_PATH=$(tm display-message -p '#{socket_path}')
  wait_for_text 'E2E$' 10 || { fail "the shell did not start"; e2e_finish; }
  local size
  size=$(tm display-message -p -t e2e '#{pane_width}x#{pane_height}')
  [ "$size" = "80x25" ] || { fail "pane is $size, not 80x25"; e2e_finish; }
}

# e2e_count_bells: from now on every bell the program rings is counted;
# bells prints the count so far.
e2e_count_bells() {
  : >"$E2E_TMP/bells"
  tm set-hook -g alert-bell "run-shell 'echo bell >>$E2E_TMP/bells'"
}
bells() { wc -l <"$E2E_TMP/bells"; }

# e2e_launch: runs the binary from the shell in the books folder. Its pid
# goes to $E2E_TMP/pid, its exit status is printed as "rc=N" when it ends,
# and the terminal modes before and after are kept for comparison.
e2e_launch() {
  local line
  rm -f "$E2E_TMP/pid" "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
  line="stty -g >'$E2E_TMP/stty.before'; sh -c 'echo \$\$ >\"\$1\"; exec \"\$0\"' '$E2E_BIN' '$E2E_TMP/pid'"
  line+="; echo \"rc=\$?\"; stty -g >'$E2E_TMP/stty.after'"
  tm send-keys -t e2e -l "$line"
  tm send-keys -t e2e Enter
  local deadline=$((SECONDS + 10))
  while [ ! -s "$E2E_TMP/pid" ]; do
    [ $SECONDS -lt $deadline ] || { fail "the program did not start"; e2e_finish; }
    sleep 0.05
  done
  E2E_PID=$(cat "$E2E_TMP/pid")
}

# alive: the program is there and running (not stopped, not a zombie).
alive() {
  local state
  [ -n "${E2E_PID:-}" ] && grep -q '^tallimon' "/proc/$E2E_PID/comm" 2>/dev/null || return 1
  state=$(sed 's/^.*) //' "/proc/$E2E_PID/stat" 2>/dev/null | cut -d' ' -f1)
  [ "$state" = R ] || [ "$state" = S ] || [ "$state" = D ]
}

# The visible screen: plain text, or with colour escapes (-e).
screen_text() { tm capture-pane -p -N -t e2e; }
screen_colours() { tm capture-pane -p -e -t e2e; }
# screen_row N: row N (1-based) as plain text.
screen_row() { screen_text | sed -n "${1}p"; }

# wait_for_text TEXT [SECONDS]: until TEXT is anywhere on the screen.
wait_for_text() {
  local text=$1 deadline=$((SECONDS + ${2:-10}))
  while :; do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# text_at ROW COL TEXT: true when TEXT stands at that place now.
text_at() {
  local line
  line=$(screen_row "$1")
  [ "${line:$(($2 - 1)):${#3}}" = "$3" ]
}

# wait_for_text_at ROW COL TEXT [SECONDS]
wait_for_text_at() {
  local deadline=$((SECONDS + ${4:-10}))
  while ! text_at "$1" "$2" "$3"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# row_has_background ROW CODE: the row, as tmux renders it, sets background
# SGR CODE (44 is blue) somewhere.
row_has_background() {
  screen_colours | sed -n "${1}p" | grep -qE $'\e\\[([0-9]+;)*'"$2"'(;[0-9]+)*m'
}

# wait_until COMMAND... : polls a check for up to 10 seconds.
wait_until() {
  local deadline=$((SECONDS + 10))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# cpu_ticks PID: user + system CPU time in clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

alt_screen_off() { [ "$(tm display-message -p -t e2e '#{alternate_on}')" = 0 ]; }
cursor_shown() { [ "$(tm display-message -p -t e2e '#{cursor_flag}')" = 1 ]; }

# check_exit_restored STATUS HOW: the program ended with STATUS and left the
# terminal as the shell had it: normal screen, cursor, the same tty modes.
check_exit_restored() {
  check "$2: exit status $1" wait_for_text "rc=$1" 10
  check "$2: the program is gone" wait_until eval '! alive'
  check "$2: alternate screen left" alt_screen_off
  check "$2: cursor visible again" cursor_shown
  check "$2: terminal modes as before" wait_until cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
}

fail() {
  echo "FAIL: $*"
  E2E_FAILED=1
}

pass() { echo "ok: $*"; }

# check DESCRIPTION COMMAND...: runs the check and reports it.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

dump_screen() {
  echo "---- screen ----"
  screen_text 2>/dev/null || true
  echo "----------------"
}

e2e_finish() {
  if [ "$E2E_FAILED" -ne 0 ]; then
    dump_screen
    exit 1
  fi
  exit 0
}

# ---- Driving the menus and checking the books on disk ----

# send_text TEXT: types TEXT as it stands (a leading "-" is text, not a flag).
send_text() { tm send-keys -t e2e -l -- "$1"; }

# send_keys KEY...: named keys (Enter, Escape, Up, ...) or single characters.
send_keys() { tm send-keys -t e2e "$@"; }

# wait_main_menu [SECONDS]: the main menu is drawn and ready for a choice.
wait_main_menu() {
  wait_for_text_at 3 15 "Main Menu " "${1:-10}" &&
    wait_for_text_at 13 15 "R. Return to DOS/Quit" "${1:-10}"
}

# select_month NAME: main-menu choice 1, NAME typed and Enter; true once the
# main menu shows NAME (in capitals) as the working month.
select_month() {
  local upper
  upper=$(tr '[:lower:]' '[:upper:]' <<<"$1")
  send_keys 1
  wait_for_text_at 13 20 "Enter month:[   ]" || { fail "no month prompt"; return 1; }
  send_text "$1"
  send_keys Enter
  wait_main_menu && wait_for_text_at 3 49 " Working Month: $upper "
}

# age_books: dates every file of the books folder back to 2000, so that a
# file the program writes can be told from one it left alone.
age_books() { touch -d '2000-01-01 00:00:00' "$E2E_BOOKS"/*; }

# The writer's lock file, there while the screens run (and after a kill);
# no check of the books counts one.
E2E_LOCK_FILE=.tallimon-writer

# books_as NAME [FILE...]: the books folder holds what data/NAME holds, but
# for the files named (and the lock file).
books_as() {
  local source=$1 file
  shift
  local skip=(-x "$E2E_LOCK_FILE")
  for file in "$@"; do skip+=(-x "$file"); done
  diff -r "${skip[@]}" "$E2E_SRC/data/$source" "$E2E_BOOKS"
}

# written_books: the names of the files written since age_books, sorted.
written_books() {
  find "$E2E_BOOKS" -maxdepth 1 -type f ! -name "$E2E_LOCK_FILE" -newermt '2001-01-01' -printf '%f\n' | sort
}

# empty_month_file: a month file with no entries, no quick amounts and no
# comments: "0", "0", 465 lines "0" and 31 empty quoted texts, CR LF ends.
empty_month_file() {
  printf '0\r\n0\r\n'
  printf '0\r\n%.0s' $(seq 465)
  printf '""\r\n%.0s' $(seq 31)
}

# with_lines N TEXT [N TEXT]... < FILE: FILE with line N replaced by TEXT
# (the CR LF line end kept; TEXT holds no backslash, which awk would read).
with_lines() {
  local prog='' n t
  local -a vars=()
  while [ $# -ge 2 ]; do
    n=$1 t=$2
    shift 2
    vars+=(-v "l$n=$t")
    prog+="NR == $n { print l$n \"\\r\"; next } "
  done
  awk "${vars[@]}" "$prog{ print }"
}

# check_same_file DESCRIPTION EXPECTED ACTUAL: byte for byte; on a
# difference shows the first differing lines with their line ends.
check_same_file() {
  if cmp -s "$2" "$3"; then
    pass "$1"
  else
    fail "$1 ($3 differs from $2)"
    diff <(cat -A "$2" 2>&1) <(cat -A "$3" 2>&1) | head -20
  fi
}
