#!/usr/bin/env bash
# Accented letters and signs typed in a UTF-8 terminal: every character
# code page 437 holds is taken into a text field, one cell each, stored as
# its byte, found by the search and exported as UTF-8; the euro sign and
# the double quote are refused with a beep.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_books starter
age_books
e2e_start_shell
e2e_count_bells
e2e_launch

wait_main_menu 15 || { fail "main menu never appeared"; e2e_finish; }
select_month mar || e2e_finish
send_keys 2
wait_for_text_at 19 5 "1. Select a new working month" || { fail "no P/E menu"; e2e_finish; }
send_keys 2
wait_for_text_at 19 25 "Date       [  ]" || { fail "no entry form"; e2e_finish; }
send_text 4
send_keys Enter
wait_for_text_at 20 25 "Paid to    [" || { fail "no Paid to field"; e2e_finish; }

send_text "Café Müller ñ £ ß ½"
check "the letters are shown, the field still 30 cells wide" \
  wait_for_text_at 20 25 "Paid to    [Café Müller ñ £ ß ½           ]"
send_text "€"
check "the euro sign beeps" wait_until eval '[ "$(bells)" -ge 1 ]'
sleep 0.3
send_text '"'
check "the double quote beeps" wait_until eval '[ "$(bells)" -ge 2 ]'
check "neither was typed" text_at 20 25 "Paid to    [Café Müller ñ £ ß ½           ]"
send_keys Enter
send_text "½ kg Brötchen"
send_keys Enter Enter
send_text 7
send_keys Enter
send_text 12.5
send_keys Enter
check "the entry is taken" wait_for_text_at 19 5 "Expense #  2 "
send_keys Enter
wait_for_text_at 19 5 "1. Select a new working month" || fail "the entries did not end"
send_keys R
wait_main_menu || fail "no main menu"

# The search by name on the screen reports menu finds it.
send_keys 5
wait_for_text "9. P/E - Selected Entries" || { fail "no screen reports menu"; e2e_finish; }
send_keys 9 2
wait_for_text "Search for  [" || { fail "no search form"; e2e_finish; }
send_text "Café Müller ñ £ ß ½"
send_keys Enter
send_text mar
send_keys Enter
send_text mar
send_keys Enter
check "the search finds the entry" wait_for_text "Café Müller ñ £ ß ½"
check "one match" wait_for_text "No. of Matches     1"
send_keys Enter
wait_for_text "1. Search for Acct #" || fail "no search menu after the search"
send_keys R
wait_for_text "9. P/E - Selected Entries" || fail "no screen reports menu"
send_keys R
wait_main_menu || fail "no main menu"
send_keys R
check_exit_restored 0 "quit with R"

# On disk the code page's bytes, one a character; exported as UTF-8.
check "MAR.TMD holds the code-page bytes" grep -q $'"Caf\x82 M\x81ller \xA4 \x9C \xE1 \xAB           "' "$E2E_BOOKS/MAR.TMD"
check "and the comment's" grep -q $'"\xAB kg Br\x94tchen' "$E2E_BOOKS/MAR.TMD"
"$E2E_BIN" -C "$E2E_BOOKS" export csv >"$E2E_TMP/export.csv" 2>&1 || fail "export csv failed"
check "export csv writes the names in UTF-8" grep -q "Café Müller ñ £ ß ½" "$E2E_TMP/export.csv"
check "and the comment" grep -q "½ kg Brötchen" "$E2E_TMP/export.csv"
e2e_finish
