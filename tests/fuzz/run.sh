#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60), starting from its seed corpus in tests/fuzz/corpus.
# New inputs go to a temporary directory, not into the repository. A crash, a leak, a
# sanitizer report or a lookup that differs from the byte-by-byte rules fails the run and
# leaves the input that caused it in build-fuzz/artifacts.
#
#   tests/fuzz/run.sh [SECONDS] [TARGET...]     TARGET: lookup, state, answers, checker, maker
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lookup state answers checker maker)

CXX=clang++ cmake -S . -B build-fuzz -DZK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  echo "fuzzing $target for ${seconds}s"
  build-fuzz/tests/fuzz/zk-fuzz-$target -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "$work/$target" "tests/fuzz/corpus/$target" 2>&1 | tail -n 12
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $target failed" >&2; exit 1; }
done
