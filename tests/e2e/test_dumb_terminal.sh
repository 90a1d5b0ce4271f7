#!/usr/bin/env bash
# On a terminal that cannot place the cursor (TERM=dumb) the real binary
# refuses to start with a message, rather than run on a blank screen where
# keys would act on the books unseen; it touches no file.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell
send_text "export TERM=dumb"
send_keys Enter
e2e_launch

check_exit_restored 2 "TERM=dumb"
check "the message says why" wait_for_text "cannot place the cursor"
nothing_written() { [ -z "$(written_books)" ]; }
check "no file written" nothing_written

e2e_finish
