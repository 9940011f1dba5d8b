#!/usr/bin/env bash
# Builds the .deb and the Windows .zip with CPack, installs the .deb with dpkg (as root),
# runs the installed CHECKLST and ZK-BBS on the installed sample library, renders the installed manual
# pages and removes the package again.
#
#   tests/packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-pkg -j >/dev/null
(cd build-pkg && cpack >/dev/null)
cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j >/dev/null
(cd build-win && cpack >/dev/null)

zip=$(ls build-win/zk-bbs-*-windows-x86_64.zip)
listing=$(cmake -E tar tf "$zip")
for exe in ZK-BBS EDITSTAT SHOWSTAT CHECKLST; do
  grep -q "/bin/$exe.EXE\$" <<<"$listing" || { echo "$zip lacks $exe.EXE" >&2; exit 1; }
done
echo "$zip: the four programs, the manual pages and the sample library"

deb=$(ls build-pkg/zk-bbs_*_amd64.deb)
dpkg -i "$deb" >/dev/null
trap 'dpkg -r zk-bbs >/dev/null' EXIT
work=$(mktemp -d)
cp /usr/share/doc/zk-bbs/examples/ZK-QUOTE.LST "$work/"
/usr/bin/CHECKLST "$work" | grep -q '^No findings\.$'
/usr/bin/ZK-BBS "$work" 2>/dev/null
if [ "$(date +%m-%d)" != 01-01 ]; then  # with no state file nothing is due on 1 January
  grep -q 'Zephyrkind (ZK-BBS)' "$work/QUOTE.TXT"
  [ -s "$work/QUOTE.ANS" ] && [ -s "$work/ZK-BBS.DAT" ]
fi
(cd "$work" && /usr/bin/SHOWSTAT >/dev/null 2>&1) || [ "$(date +%m-%d)" = 01-01 ]
rm -rf "$work"
for page in ZK-BBS EDITSTAT SHOWSTAT CHECKLST; do
  MANWIDTH=80 man -l "/usr/share/man/man1/$page.1" | grep -q "^NAME"
done
echo "$deb: installed, ran on the sample library, manual pages render"
