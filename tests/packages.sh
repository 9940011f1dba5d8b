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
cmake --build build-pkg -j6 >/dev/null
rm -f build-pkg/zk-bbs_*.deb build-win/zk-bbs-*.zip  # what an older build left is not checked
(cd build-pkg && cpack >/dev/null)
cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j6 >/dev/null
(cd build-win && cpack >/dev/null)

zip=$(ls build-win/zk-bbs-*-windows-x86_64.zip)
top=ZK-BBS  # unpacked to C:\, the README's C:\ZK-BBS
listing=$(cmake -E tar tf "$zip")
for file in ZK-BBS.EXE EDITSTAT.EXE SHOWSTAT.EXE CHECKLST.EXE MAKELST.EXE ZK-QUOTE.LST README.txt \
  ZK-DAILY.CMD LICENSE.txt ZK-BBS.txt EDITSTAT.txt SHOWSTAT.txt CHECKLST.txt MAKELST.txt; do
  grep -qx "$top/$file" <<<"$listing" || { echo "$zip lacks $top/$file" >&2; exit 1; }
done
if grep -v -x -E "$top/([^/]+)?" <<<"$listing"; then
  echo "$zip holds more than one folder of files" >&2
  exit 1
fi
for text in README.txt LICENSE.txt CHECKLST.txt MAKELST.txt ZK-QUOTE.LST ZK-DAILY.CMD; do
  unzip -p "$zip" "$top/$text" | LC_ALL=C grep -q $'[^\r]$' &&
    { echo "$zip: $text has a line without CR LF" >&2; exit 1; }
done
# The README is the Windows sysop's: no build instructions, no Markdown, no cron.
unzip -p "$zip" "$top/README.txt" | grep -E -q 'cmake|apt-get|crontab|```|\]\(' &&
  { echo "$zip: README.txt is not written for Windows" >&2; exit 1; }
# The manual pages are rendered for Windows: paths, commands and the scheduler as cmd takes them.
for page in ZK-BBS EDITSTAT SHOWSTAT CHECKLST MAKELST; do
  unzip -p "$zip" "$top/$page.txt" | grep -E -q '/srv/|/usr/|cron|printf|^ +\$ ' &&
    { echo "$zip: $page.txt is not written for Windows" >&2; exit 1; }
done
unzip -p "$zip" "$top/ZK-BBS.txt" | grep -q 'schtasks /Create' ||
  { echo "$zip: ZK-BBS.txt does not say how to schedule the generator" >&2; exit 1; }
unzip -p "$zip" "$top/README.txt" | grep -q 'schtasks /Create' ||
  { echo "$zip: README.txt does not say how to schedule the generator" >&2; exit 1; }
unzip -p "$zip" "$top/ZK-QUOTE.LST" | tr -d '\r' | cmp -s - examples/data/ZK-QUOTE.LST ||
  { echo "$zip: ZK-QUOTE.LST is not the sample library" >&2; exit 1; }
echo "$zip: the five programs, the sample library, the licence and the documents as text"

# README.txt's commands typed under Wine as a Windows sysop types them: the zip unpacked to
# C:\, every command line of README.txt run in order in one command prompt, the quote files
# of MAKELST's examples in C:\MYQUOTES. schtasks is a stand-in that prints its command; for
# /Run it runs the /TR of /Create from C:\Windows\system32, as the Task Scheduler runs a
# task. Then the Task Scheduler's steps: the program and its argument run in "Start in".
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build-win/wine-readme
mkdir -p "$WINEPREFIX"
wineboot -i 2>/dev/null
trap 'wineserver -k 2>/dev/null || true' EXIT
drive=$WINEPREFIX/drive_c
rm -rf "$drive/ZK-BBS" "$drive/BBS" "$drive/MYQUOTES" "$drive/STANDIN"
unzip -q "$zip" -d "$drive"
mkdir -p "$drive/MYQUOTES" "$drive/STANDIN"
printf 'A first quote.\r\n%%\r\nA second one.\r\n' >"$drive/MYQUOTES/MYQUOTES.TXT"
printf 'A quote of another file.\r\n' >"$drive/MYQUOTES/MORE.TXT"
cat <<'STANDIN' | sed 's/$/\r/' >"$drive/STANDIN/schtasks.cmd"
@echo off
echo schtasks %*
if /i "%~1"=="/Create" goto create
if /i "%~1"=="/Run" goto run
exit /b 0
:create
shift
if "%~1"=="" exit /b 0
if /i not "%~1"=="/TR" goto create
echo %~2>C:\STANDIN\task.txt
exit /b 0
:run
set /p task=<C:\STANDIN\task.txt
pushd C:\windows\system32
cmd /c %task%
popd
STANDIN
commands=$(unzip -p "$zip" "$top/README.txt" | tr -d '\r' |
  sed -n -E 's/^  ((C:\\|mkdir |copy |type |cd \/d |schtasks ).*)/\1/p')
{
  printf '@echo off\r\nset PATH=C:\\STANDIN;%%PATH%%\r\n'
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    # At the prompt the stand-in, a batch file, returns there; within a batch file it is
    # called so that it returns too.
    [[ $line == schtasks* ]] && line="call $line"
    printf '%s\r\necho [%d: %%ERRORLEVEL%%]\r\n' "$line" "$n"
  done <<<"$commands"
} >"$drive/STANDIN/README.CMD"
typed=$(cd "$drive" && printf '@0041\r\n1\r\n1\r\n0\r\n' | wine cmd /c 'C:\STANDIN\README.CMD' 2>&1 |
  tr -d '\r')
# The previews are bulletins, escape codes and code page 437 bytes: grep reads them as text.
# EDITSTAT's last prompt ends without a line end: a status may follow it on its line.
statuses=$(grep -a -o -E '\[[0-9]+: [0-9]+\]' <<<"$typed")
[ "$(grep -c -x -E '\[[0-9]+: 0\]' <<<"$statuses")" -eq "$(wc -l <<<"$commands")" ] ||
  { printf '%s\n' "$typed" >&2; echo "README.txt: a command above failed" >&2; exit 1; }
grep -a -q '^No findings\.$' <<<"$typed"
grep -a -qx 'schtasks /Create /TN "ZK-BBS quote of the day" /SC DAILY /ST 00:05 /TR C:\\ZK-BBS\\ZK-DAILY.CMD' \
  <<<"$typed"
# The task ran: its log has the date and the generator wrote the day's files.
grep -q '[0-9]' "$drive/BBS/QUOTES/zk-bbs.log"
[ -s "$drive/BBS/QUOTES/ZK-BBS.DAT" ]
field() { unzip -p "$zip" "$top/README.txt" | tr -d "\r" | sed -n -E "s|^  $1: +||p"; }
program=$(field Program/script)
argument=$(field 'Add arguments')
start=$(field 'Start in')
rm "$drive/BBS/QUOTES/ZK-BBS.DAT" "$drive/BBS/QUOTES/QUOTE.TXT"
(cd "$(winepath -u "$start")" && wine "$program" "$argument" >/dev/null 2>&1)
if [ "$(date +%m-%d)" != 01-01 ]; then  # with no state file nothing is due on 1 January
  [ -s "$drive/BBS/QUOTES/QUOTE.TXT" ] && [ -s "$drive/BBS/QUOTES/ZK-BBS.DAT" ]
fi
echo "$zip: README.txt's $(wc -l <<<"$commands") commands, the scheduled task and its steps work as typed"

deb=$(ls build-pkg/zk-bbs_*_amd64.deb)
lintian --fail-on error,warning "$deb" 2>/dev/null
# Nor any of its pedantic and informational tags, but the words it reads in machine code.
tags=$(lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>/dev/null |
  grep -v ' spelling-error-in-binary ' || true)
[ -z "$tags" ] || { printf '%s\n' "$tags" >&2; echo "$deb: lintian's tags above" >&2; exit 1; }
echo "$deb: lintian finds no error, warning or pedantic tag"
dpkg -i "$deb" >/dev/null
trap 'dpkg -r zk-bbs >/dev/null; wineserver -k 2>/dev/null || true' EXIT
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
