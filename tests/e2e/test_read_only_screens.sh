#!/usr/bin/env bash
# A user who may only read the books opens the screens there: they say
# nothing can be saved, take no lock, and so keep the owner's writers
# (check --repair, the screens) out of nothing. Needs root, to be that user.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null 2>&1; then
  echo "SKIP: needs root and setpriv to open the screens as another user"
  exit 0
fi
e2e_books demo
chmod 755 "$E2E_TMP" "$E2E_BOOKS"
e2e_start_shell
tm send-keys -t e2e -l "setpriv --reuid=nobody --regid=nogroup --clear-groups '$E2E_BIN'"
tm send-keys -t e2e Enter
wait_for_text 'Nothing can be saved in the books folder' 10 || { fail "the read-only screens never said so"; e2e_finish; }

repair_out=$("$E2E_BIN" -C "$E2E_BOOKS" check --repair 2>&1)
check "check --repair runs beside the read-only screens" [ $? -eq 0 ]
agrees() { printf '%s' "$repair_out" | grep -q "agrees with the twelve month files"; }
check "and reads the books" agrees
no_lock() { [ ! -e "$E2E_BOOKS/$E2E_LOCK_FILE" ]; }
check "the read-only screens made no lock file" no_lock
e2e_finish
