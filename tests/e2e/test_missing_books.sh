#!/usr/bin/env bash
# Started in a folder without books, the real binary ends with status 1 and
# the missing-file message on the restored terminal, followed by a line
# naming the missing file and the folder, writing nothing.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_empty_books
e2e_start_shell
e2e_launch

check_exit_restored 1 "no books"
check "the message is left on the terminal" wait_for_text "File is missing. Refer to manual and check disk."
# Below it, with the terminal's wrapped rows joined: the file and the folder.
named="ACCTNAME.TMD was not found in $(readlink -f "$E2E_BOOKS"). To start new books, copy the starter books"
named+=" into this folder (tallimon --help shows where they are)."
check "the next line names the file and the folder" eval 'tm capture-pane -p -J -t e2e | grep -qF -- "$named"'
# Only the lock file, which every start takes before it reads anything.
no_files() { [ -z "$(ls -A "$E2E_BOOKS" | grep -vx "$E2E_LOCK_FILE")" ]; }
check "nothing written in the folder" no_files

e2e_finish
