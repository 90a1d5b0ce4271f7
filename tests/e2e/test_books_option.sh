#!/usr/bin/env bash
# -C DIR opens the screens on the books in DIR, started from another
# folder: the P/L summary printed from the menu lands in DIR's PRINTER.TXT
# and equals what `tallimon -C DIR print pl-summary --cp437` writes for that date;
# and --version answers at once, without the screen.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books demo
e2e_start_shell

rm -f "$E2E_TMP/pid"
line="cd '$E2E_TMP' && stty -g >'$E2E_TMP/stty.before'; sh -c 'echo \$\$ >\"\$1\"; exec \"\$0\" -C books' '$E2E_BIN' '$E2E_TMP/pid'"
line+="; echo \"rc=\$?\"; stty -g >'$E2E_TMP/stty.after'"
send_text "$line"
send_keys Enter
check "the program started" wait_until test -s "$E2E_TMP/pid"
E2E_PID=$(cat "$E2E_TMP/pid")
wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
check "the title row names the books in DIR" wait_for_text "SUNRISE BAKERY CAFE"
select_month apr || e2e_finish
send_keys 6
wait_for_text_at 3 15 "Printed Reports Menu " 15 || { fail "printed reports menu never appeared"; e2e_finish; }
send_keys 7
printed="$E2E_BOOKS/PRINTER.TXT"
has_page() { [ -f "$printed" ] && [ "$(tr -cd '\f' <"$printed" | wc -c)" -ge 1 ]; }
check "the P/L summary is printed" wait_until has_page
send_keys R
wait_main_menu || fail "R leaves the printed reports menu"
send_keys R
check_exit_restored 0 "quit with R"

check "no PRINTER.TXT in the folder it was started from" test ! -e "$E2E_TMP/PRINTER.TXT"
date=$(grep -ao 'Date : [0-9-]*' "$printed" | head -1 | cut -c8-)
"$E2E_BIN" -C "$E2E_BOOKS" print pl-summary --cp437 --date "$date" >"$E2E_TMP/command.txt"
check_same_file "the command prints what the menu printed" "$printed" "$E2E_TMP/command.txt"
check "--version needs no terminal" test "$("$E2E_BIN" --version </dev/null)" = "tallimon 3.0"

e2e_finish
