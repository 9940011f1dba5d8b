#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60), starting from its seed corpus in tests/fuzz/corpus.
# New inputs go to a temporary directory; with ZK_FUZZ_KEEP=1, those that reach code the corpus
# did not are merged into tests/fuzz/corpus/TARGET afterwards, to be committed. A crash, a
# leak, a sanitizer report or a lookup that differs from the byte-by-byte rules fails the run,
# leaves the input that caused it in build-fuzz/artifacts and prints its bytes in hex, so that
# a run whose files are gone afterwards still tells the seed to add.
#
#   [ZK_FUZZ_KEEP=1] tests/fuzz/run.sh [SECONDS] [TARGET...]
#   TARGET: lookup, state, answers, checker, maker
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lookup state answers checker maker)

CXX=clang++ cmake -S . -B build-fuzz -DZK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=$(nproc)  # as many jobs as cores, but no more than 8
[ "$jobs" -le 8 ] || jobs=8
cmake --build build-fuzz -j"$jobs" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  echo "fuzzing $target for ${seconds}s"
  build-fuzz/tests/fuzz/zk-fuzz-$target -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "$work/$target" "tests/fuzz/corpus/$target" 2>&1 | tail -n 12 || failed=1
  if [ "${failed:-0}" = 1 ]; then
    echo "fuzz target $target failed" >&2
    for input in build-fuzz/artifacts/"$target"-*; do
      [ -f "$input" ] && [ "$input" -nt "$work" ] || continue
      echo "$input, in hex:" >&2
      od -An -v -tx1 "$input" | head -n 256 >&2
    done
    exit 1
  fi
  if [ "${ZK_FUZZ_KEEP:-0}" = 1 ]; then
    before=$(find "tests/fuzz/corpus/$target" -type f | wc -l)
    build-fuzz/tests/fuzz/zk-fuzz-$target -merge=1 -max_len=4096 \
      "tests/fuzz/corpus/$target" "$work/$target" >/dev/null 2>&1
    after=$(find "tests/fuzz/corpus/$target" -type f | wc -l)
    echo "kept $((after - before)) new inputs in tests/fuzz/corpus/$target"
  fi
done
