#!/usr/bin/env bash
# Builds the .deb and the Windows .zip with CPack and checks them as a user would meet them:
# lintian passes the .deb with no error, warning or pedantic tag; the .zip holds the programs,
# the sample library, the licence and the documents as Windows text; the .deb installed with
# dpkg (as root) runs CHECKLST and ZK-BBS on the installed sample library and its manual pages
# render.
# The package is removed again.
#
#   tests/packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-pkg -j >/dev/null
rm -f build-pkg/zk-bbs_*.deb build-win/zk-bbs-*.zip  # what an older build left is not checked
(cd build-pkg && cpack >/dev/null)
cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j >/dev/null
(cd build-win && cpack >/dev/null)

zip=$(ls build-win/zk-bbs-*-windows-x86_64.zip)
top=ZK-BBS  # unpacked to C:\, the README's C:\ZK-BBS
listing=$(cmake -E tar tf "$zip")
for file in ZK-BBS.EXE EDITSTAT.EXE SHOWSTAT.EXE CHECKLST.EXE MAKELST.EXE ZK-QUOTE.LST README.txt \
  LICENSE.txt ZK-BBS.txt EDITSTAT.txt SHOWSTAT.txt CHECKLST.txt MAKELST.txt; do
  grep -qx "$top/$file" <<<"$listing" || { echo "$zip lacks $top/$file" >&2; exit 1; }
done
if grep -v -x -E "$top/([^/]+)?" <<<"$listing"; then
  echo "$zip holds more than one folder of files" >&2
  exit 1
fi
for text in README.txt LICENSE.txt CHECKLST.txt MAKELST.txt ZK-QUOTE.LST; do
  unzip -p "$zip" "$top/$text" | LC_ALL=C grep -q $'[^\r]$' &&
    { echo "$zip: $text has a line without CR LF" >&2; exit 1; }
done
# The README is the Windows sysop's: no build instructions, no Markdown, no cron.
unzip -p "$zip" "$top/README.txt" | grep -E -q 'cmake|apt-get|crontab|```|\]\(' &&
  { echo "$zip: README.txt is not written for Windows" >&2; exit 1; }
unzip -p "$zip" "$top/README.txt" | grep -q 'schtasks /Create' ||
  { echo "$zip: README.txt does not say how to schedule the generator" >&2; exit 1; }
unzip -p "$zip" "$top/ZK-QUOTE.LST" | tr -d '\r' | cmp -s - examples/data/ZK-QUOTE.LST ||
  { echo "$zip: ZK-QUOTE.LST is not the sample library" >&2; exit 1; }
echo "$zip: the five programs, the sample library, the licence and the documents as text"

deb=$(ls build-pkg/zk-bbs_*_amd64.deb)
lintian --fail-on error,warning "$deb" 2>/dev/null
# Nor any of its pedantic and informational tags, but the words it reads in machine code.
tags=$(lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>/dev/null |
  grep -v ' spelling-error-in-binary ' || true)
[ -z "$tags" ] || { printf '%s\n' "$tags" >&2; echo "$deb: lintian's tags above" >&2; exit 1; }
echo "$deb: lintian finds no error, warning or pedantic tag"
dpkg -i "$deb" >/dev/null
trap 'dpkg -r zk-bbs >/dev/null' EXIT
work=$(mktemp -d)
cp /usr/share/doc/zk-bbs/examples/ZK-QUOTE.LST "$work/"
/usr/bin/CHECKLST "$work" | grep -q '^No findings\.$'
# The installed library, numbered anew in place, is checked as clean as before.
/usr/bin/MAKELST --from lst "$work/ZK-QUOTE.LST" -o "$work/ZK-QUOTE.LST" 2>/dev/null
/usr/bin/CHECKLST "$work" | grep -q '^No findings\.$'
/usr/bin/ZK-BBS "$work" 2>/dev/null
if [ "$(date +%m-%d)" != 01-01 ]; then  # with no state file nothing is due on 1 January
  grep -q 'Zephyrkind (ZK-BBS)' "$work/QUOTE.TXT"
  [ -s "$work/QUOTE.ANS" ] && [ -s "$work/ZK-BBS.DAT" ]
fi
/usr/bin/SHOWSTAT "$work" >/dev/null 2>&1 || [ "$(date +%m-%d)" = 01-01 ]
rm -rf "$work"
for page in ZK-BBS EDITSTAT SHOWSTAT CHECKLST MAKELST; do
  MANWIDTH=80 man -l "/usr/share/man/man1/$page.1.gz" | grep -q "^NAME"
done
zcat /usr/share/doc/zk-bbs/changelog.gz | grep -q '^zk-bbs (2'
echo "$deb: installed, ran on the sample library, manual pages render"
