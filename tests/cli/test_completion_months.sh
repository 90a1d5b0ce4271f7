#!/usr/bin/env bash
# The completion offers the months in the calendar's order: readline shows
# them unsorted (tried in a real bash under tmux) and the replies come in
# that order.
set -u
bin=$1
src=$2
script=$src/tools/completion/tallimon
status=0
fail() { echo "FAIL: $*"; status=1; }

replies=$(PATH="$(dirname "$bin"):$PATH" bash --norc --noprofile -c '
  source "$1"
  COMP_WORDS=(tallimon print pe-entries --month "")
  COMP_CWORD=4
  _tallimon tallimon "" --month
  echo "${COMPREPLY[*]}"' drive "$script" 2>&1)
[ "$replies" = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC" ] || fail "the replies: $replies"

command -v tmux >/dev/null 2>&1 || { echo "SKIP: no tmux for the readline half"; exit $((status ? 1 : 77)); }
tmp=$(mktemp -d)
session=tallimon-months-$$
trap 'tmux -L "$session" kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" && ln -s "$bin" "$tmp/bin/tallimon"
printf 'PS1="$ "\nsource %q\nbind "set show-all-if-ambiguous on"\nbind "set completion-query-items 0"\n' \
  "$script" >"$tmp/rc"
tmux -L "$session" -f /dev/null new-session -d -x 200 -y 25 \
  "env -i HOME=$tmp TERM=xterm PATH=$tmp/bin:/usr/bin:/bin bash --noprofile --rcfile $tmp/rc -i"
for _ in $(seq 50); do tmux -L "$session" capture-pane -p | grep -q '^\$ ' && break; sleep 0.1; done
tmux -L "$session" send-keys 'tallimon print pe-entries --month ' Tab
shown=
for _ in $(seq 50); do
  shown=$(tmux -L "$session" capture-pane -p | grep -E '^JAN +FEB' | tr -s ' ')
  [ -n "$shown" ] && break
  sleep 0.1
done
[ "$shown" = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC" ] ||
  fail "readline lists: '$shown' ($(tmux -L "$session" capture-pane -p | tr -s ' \n' ' '))"
exit $status
