#!/usr/bin/env bash
# Builds the data-file readers' fuzz target and the history's (its reader
# and undo's planner) with clang's libFuzzer and runs each for a bounded
# time: run_fuzz.sh [seconds] (default 30, shared between the two). Exits non-zero when
# the fuzzer finds a crash; skips (exit 0) where clang++ or libFuzzer is
# missing. Work goes to build-fuzz/ beside the sources.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-30}"
out="$root/build-fuzz"
cxx="${CXX_FUZZ:-clang++}"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "run_fuzz: $cxx not found; fuzzing skipped"
  exit 0
fi
mkdir -p "$out/corpus" "$out/seeds"
probe="$out/probe.cpp"
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe"
if ! "$cxx" -fsanitize=fuzzer "$probe" -o "$out/probe" >/dev/null 2>&1; then
  echo "run_fuzz: libFuzzer not available with $cxx; fuzzing skipped"
  exit 0
fi

"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" \
  "$root/tests/fuzz/fuzz_records.cpp" \
  "$root"/src/datafiles/*.cpp \
  "$root"/src/history/*.cpp \
  "$root"/src/text/*.cpp \
  "$root"/src/books/*.cpp \
  -o "$out/fuzz_records"

"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" -DTALLIMON_DEMO_DIR="\"$root/data/demo\"" \
  "$root/tests/fuzz/fuzz_history.cpp" \
  "$root"/src/history_commands/*.cpp \
  "$root"/src/command/*.cpp \
  "$root"/src/datafiles/*.cpp \
  "$root"/src/history/*.cpp \
  "$root"/src/text/*.cpp \
  "$root"/src/books/*.cpp \
  -o "$out/fuzz_history"

# Seeds: the first byte picks the reader (0 fields, 1 month, 2 summary,
# 3 titles).
crlf() { printf '%s\r\n' "$@"; }
{ printf '\0'; crlf '3,"ab,c",-2.5,"x",1D-05' '1.234568E+07' '.5'; } >"$out/seeds/stream"
{ printf '\1'; crlf 1 '5,"ABCD                          ","Paper                         ","101   ",12,45.5' 0
  for _ in $(seq 465); do crlf 0; done; for _ in $(seq 31); do crlf '""'; done; } >"$out/seeds/month"
{ printf '\2'; crlf '"MY COMPANY          ",1,"2026"'; for _ in $(seq 900); do crlf 0; done; } >"$out/seeds/summary"
{ printf '\3'; for i in $(seq 75); do crlf "\"Account $i\""; done; } >"$out/seeds/titles"

# History seeds: the first byte picks the history as it is (even) or
# re-chained (odd); the checks in them are made again when re-chained.
mkdir -p "$out/history-corpus" "$out/history-seeds"
zero=0000000000000000
{ printf '\1'; printf '%s\n' 'tallimon history 2' \
    'change 1 2027-01-04 10:00:00 alice: Entering P/E' \
    '  APR P/E entry 30 added: 3 "Corner Shop" "" "" 26 12.5' \
    '  SUMMARY line 207, APR P/E 26: 100 -> 112.5' \
    "  book ACCTNAME.TMD $zero" "  file APR.TMD $zero $zero" "  file SUMMARY.TMD $zero $zero" \
    "  check $zero $zero $zero" '' \
    'change 2 2027-01-04 10:01:00 alice: Sort entries' \
    '  APR P/E entries 1 to 3 sorted: 3 1 2' '  APR P/E entry 2 was: 4 "Cafe" "x" "12" 7 -5.25' \
    '  APR P/E entry 2 now: 5 "Cafe" "x" "12" 7 -5.25' '  APR quick day 5 S/I 2: 0 -> 40.25' \
    '  APR comment day 9: "" -> "rain"' "  file APR.TMD $zero $zero" "  check $zero $zero $zero" '' \
    'change 3 2027-01-04 10:02:00 alice: undo of change 2' \
    '  ACCTNAME line 7, P/E 7: "Bank Fees     " -> "Rent          "' \
    '  JUN.TMD line 3 removed: 1,"x",2' '  APR S/I entry 1 deleted: raw 1,2,3' \
    "  file ACCTNAME.TMD $zero $zero" "  file JUN.TMD - $zero" "  file APR.TMD $zero $zero" \
    "  check $zero $zero $zero" ''; } >"$out/history-seeds/three"
{ printf '\0'; printf 'tallimon history 1\nchange 1 2027-01-04 10:00:00 bob: x\n  APR.TMD changed outside the program\n  file APR.TMD - %s\n  check %s %s\n\n' "$zero" "$zero" "$zero"; } >"$out/history-seeds/first-form"

cd "$out"
half=$(( seconds > 1 ? seconds / 2 : 1 ))
ASAN_OPTIONS=detect_leaks=1 ./fuzz_records -max_total_time="$half" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus seeds
ASAN_OPTIONS=detect_leaks=1 ./fuzz_history -max_total_time="$half" -timeout=10 -rss_limit_mb=2048 \
  -max_len=200000 -print_final_stats=1 history-corpus history-seeds
