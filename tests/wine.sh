#!/usr/bin/env bash
# Cross-compiles the Windows programs with mingw-w64 and runs the whole test suite against
# them under Wine. build-win holds ZK-BBS.EXE, EDITSTAT.EXE, SHOWSTAT.EXE and the generator
# with the test clock; build-wintest holds the suite, which starts each program through wine
# and expects CR LF line ends on its console streams.
#
#   tests/wine.sh
#
# Needs mingw-w64 and wine (Debian: apt-get install g++-mingw-w64-x86-64 wine wine64).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
jobs=$(nproc)  # as many jobs as cores, but no more than 8
[ "$jobs" -le 8 ] || jobs=8
cmake --build build-win -j"$jobs"
cmake -S . -B build-wintest -DZK_TEST_PROGRAMS_DIR="$PWD/build-win" -DZK_TEST_LAUNCHER=wine \
  >/dev/null
cmake --build build-wintest -j"$jobs" --target zk_tests

# Wine sets up a prefix on first use, which takes seconds: do it before the tests, and keep
# its server running between the many short runs. The prefix is the suite's own, in the
# build tree, so that stopping its server stops no other Wine program on the machine. Tests
# that drop privileges run as nobody, who needs a prefix of its own.
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build-wintest/wine-prefix
mkdir -p "$WINEPREFIX"
wineserver -p || true  # fails only when a server is running already
wineboot -i
stop() { wineserver -k 2>/dev/null || true; }
if [ "$(id -u)" -eq 0 ]; then
  nobody_prefix=$(mktemp -d /tmp/zkbbs-wine-nobody.XXXXXX)
  chmod 755 "$nobody_prefix"
  chown nobody:nogroup "$nobody_prefix"
  as_nobody() { runuser -u nobody -- env HOME="$nobody_prefix" WINEPREFIX="$nobody_prefix" "$@"; }
  as_nobody wineserver -p
  as_nobody wineboot -i
  export ZKBBS_UNPRIVILEGED_WINEPREFIX=$nobody_prefix
  stop() {
    wineserver -k 2>/dev/null || true
    as_nobody wineserver -k 2>/dev/null || true
    rm -rf "$nobody_prefix"
  }
fi
trap stop EXIT

# Each test runs once: a test that fails under Wine is a failure to explain, never one to
# run again until it passes.
ctest --test-dir build-wintest --output-on-failure -j4
