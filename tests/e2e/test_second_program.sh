#!/usr/bin/env bash
# One writer per books folder: while the real binary has the demo books
# open, a second start on the same folder, and check --repair, are refused
# on the normal terminal with the first one's process id and a non-zero
# status, and change no file; the commands that only read run beside it and
# give what they give on the books alone. Once the first is killed outright,
# nothing of its lock is left and a new start opens the books.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books demo
age_books
alone_csv=$("$E2E_BIN" -C "$E2E_BOOKS" export csv)
alone_check=$("$E2E_BIN" -C "$E2E_BOOKS" check)
e2e_start_shell
e2e_launch
wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
first=$E2E_PID


second_out=$(cd "$E2E_BOOKS" && "$E2E_BIN" 2>&1 </dev/null)
second_rc=$?

check "the second start ends with a non-zero status" [ "$second_rc" -ne 0 ]
names_first() { printf '%s' "$second_out" | grep -q "process $first"; }
check "its message names the first program's process id" names_first
nothing_written() { [ -z "$(written_books)" ]; }
check "the second start wrote no file" nothing_written

repair_out=$("$E2E_BIN" -C "$E2E_BOOKS" check --repair 2>&1)
check "check --repair, a writer, is refused with status 3" [ $? -eq 3 ]
repair_names() { printf '%s' "$repair_out" | grep -q "process $first"; }
check "its message names the first program's process id" repair_names
csv=$("$E2E_BIN" -C "$E2E_BOOKS" export csv)
check "export csv reads beside the first program" [ $? -eq 0 ]
same_csv() { [ "$csv" = "$alone_csv" ]; }
check "and gives what it gives on the books alone" same_csv
report=$("$E2E_BIN" -C "$E2E_BOOKS" check)
check "check reads beside the first program" [ $? -eq 0 ]
same_check() { [ "$report" = "$alone_check" ]; }
check "and gives what it gives on the books alone" same_check
check "nor these wrote a file" nothing_written
check "the first program runs on" alive

kill -KILL "$first"
gone() { ! kill -0 "$first" 2>/dev/null; }
check "the first program is gone" wait_until gone
no_lock_file() { [ ! -e "$E2E_BOOKS/.tallimon.lock" ] && [ ! -L "$E2E_BOOKS/.tallimon.lock" ]; }
check "no lock file is left in the folder" no_lock_file
e2e_launch
check "a new start opens the books after a kill" wait_main_menu 15
send_keys r
check_exit_restored 0 "quit after the restart"
e2e_finish
