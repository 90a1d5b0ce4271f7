#!/usr/bin/env bash
# make stress: the crash states of every kind of change, the kill trials, the second-program trial and the key monkey,
# one after the other, with a summary of their figures at the end.
#   run_stress.sh BUILD_DIR [TRIALS] [KEYS] [SEED] [SLOW_MS]
# The same seed gives the same trials; raise TRIALS and KEYS for a longer run.
set -u
build=${1:?usage: run_stress.sh BUILD_DIR [TRIALS] [KEYS] [SEED] [SLOW_MS]}
trials=${2:-500}
keys=${3:-100000}
seed=${4:-1}
slow=${5:-4}
tools="$build/tests/stress"
# The program with the C library shared, so the slow disk (LD_PRELOAD)
# reaches it; the same code as $build/tallimon, which is linked statically.
program="$build/tallimon-shared-libc"
out=$(mktemp -d "${TMPDIR:-/tmp}/tallimon-stress.XXXXXX")
trap 'rm -rf "$out"' EXIT

start=$SECONDS
status=0
run() {
  local name=$1
  shift
  echo "== $name"
  "$@" | tee "$out/$name.txt"
  local rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || { echo "!! $name failed (status $rc)"; status=1; }
}

run crash "$tools/tallimon-crash-states" --seed "$seed"
run kill "$tools/tallimon-kill-trials" "$program" --trials "$trials" --seed "$seed" \
  --slow-disk "$tools/tallimon_slowdisk.so" --slow-ms "$slow"
run second "$tools/tallimon-second-program" "$program" --slow-disk "$tools/tallimon_slowdisk.so" \
  --seed "$seed"
run monkey "$tools/tallimon-key-monkey" --keys "$keys" --seed "$seed"

echo "== summary (seed $seed, $((SECONDS - start)) s)"
grep -h -E '^Crash states|^  all: |^Kill trials|^  kind |^  all |commit record|mixed sets|unreadable|restarts|^Second program|^Key monkey|memory against' \
  "$out"/crash.txt "$out"/kill.txt "$out"/second.txt "$out"/monkey.txt
[ "$status" -eq 0 ] && echo "stress: all trials passed" || echo "stress: FAILURES above"
exit "$status"
