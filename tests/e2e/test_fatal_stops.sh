#!/usr/bin/env bash
# The real binary on the demo books with one file spoiled: a month file
# missing, found only when that month is selected; a folder in a month
# file's place; a damaged summary. Each run ends with status 1 and the
# terminal restored, the message on the terminal followed by a line naming
# the file and the folder, and no file written.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books demo
e2e_start_shell
folder=$(readlink -f "$E2E_BOOKS")

# A fresh copy of the demo books in the same folder (the shell stays in it).
fresh_books() {
  find "$E2E_BOOKS" -mindepth 1 -delete
  cp -R "$E2E_SRC/data/demo/." "$E2E_BOOKS/"
}

# The terminal's text with wrapped rows joined, as the program wrote it.
joined_text() { tm capture-pane -p -J -t e2e; }
shows_line() { joined_text | grep -qF -- "$1"; }

clear_pane() {
  send_text clear
  send_keys Enter
  wait_until eval '! screen_text | grep -q "rc="'
}

# run_to_stop HOW KEYS...: starts the program, types the keys from the main
# menu, and checks it stops with status 1 and writes nothing.
run_to_stop() {
  local how=$1
  shift
  age_books
  e2e_launch
  wait_main_menu 15 || { fail "$how: main menu never appeared"; return; }
  local key
  for key in "$@"; do
    case "$key" in
      Enter) send_keys Enter ;;
      *) send_text "$key" ;;
    esac
  done
  check_exit_restored 1 "$how"
  check "$how: nothing written" eval '[ -z "$(written_books)" ]'
}

fresh_books
rm "$E2E_BOOKS/MAY.TMD"
run_to_stop "MAY.TMD missing" 1 may Enter
check "the missing-file message" shows_line "File is missing. Refer to manual and check disk."
check "the line naming MAY.TMD and its folder" shows_line \
  "MAY.TMD was not found in $folder. To start new books, copy the starter books into this folder (tallimon --help shows where they are)."

clear_pane
fresh_books
rm "$E2E_BOOKS/JAN.TMD"
mkdir "$E2E_BOOKS/JAN.TMD"
run_to_stop "a folder named JAN.TMD" 1 jan Enter
check "the folder is named" shows_line "JAN.TMD is a folder, not a data file."
check "the line naming its folder" shows_line "The file is JAN.TMD in the folder $folder."
check "the folder is left as it was" test -d "$E2E_BOOKS/JAN.TMD"

clear_pane
fresh_books
with_lines 2 1.7D+308 <"$E2E_SRC/data/demo/SUMMARY.TMD" >"$E2E_BOOKS/SUMMARY.TMD"
age_books
e2e_launch
check_exit_restored 1 "a summary total of 1.7D+308"
check "the damage is named with its line" \
  shows_line "SUMMARY.TMD is damaged (line 2: an amount too large for the books, 1.7D+308)."
check "the line naming its folder" shows_line "The file is SUMMARY.TMD in the folder $folder."
check "the summary is left as it was" eval '[ -z "$(written_books)" ]'

e2e_finish
