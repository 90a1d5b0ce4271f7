#!/usr/bin/env bash
# Builds the data-file reader fuzz target with clang's libFuzzer and runs it
# for a bounded time: run_fuzz.sh [seconds] (default 30). Exits non-zero when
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
  "$root/src/history/history_file.cpp" \
  "$root/src/history/history_diff.cpp" \
  "$root"/src/text/*.cpp \
  "$root"/src/books/*.cpp \
  -o "$out/fuzz_records"

# Seeds: the first byte picks the reader (0 fields, 1 month, 2 summary,
# 3 titles).
crlf() { printf '%s\r\n' "$@"; }
{ printf '\0'; crlf '3,"ab,c",-2.5,"x",1D-05' '1.234568E+07' '.5'; } >"$out/seeds/stream"
{ printf '\1'; crlf 1 '5,"ABCD                          ","Paper                         ","101   ",12,45.5' 0
  for _ in $(seq 465); do crlf 0; done; for _ in $(seq 31); do crlf '""'; done; } >"$out/seeds/month"
{ printf '\2'; crlf '"MY COMPANY          ",1,"2026"'; for _ in $(seq 900); do crlf 0; done; } >"$out/seeds/summary"
{ printf '\3'; for i in $(seq 75); do crlf "\"Account $i\""; done; } >"$out/seeds/titles"

cd "$out"
ASAN_OPTIONS=detect_leaks=1 ./fuzz_records -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus seeds
