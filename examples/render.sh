#!/usr/bin/env bash
# Makes the pictures of the README: runs ZK-BBS on the sample library (from a state that
# makes quote 0001 due on any day), renders QUOTE.ANS to examples/QUOTE.ANS.png with
# ansilove and copies QUOTE.TXT to examples/QUOTE.TXT.
#
#   examples/render.sh          (Debian: apt-get install ansilove)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v ansilove >/dev/null || { echo "render: ansilove is not installed" >&2; exit 1; }
cmake -S . -B build >/dev/null
cmake --build build -j --target ZK-BBS >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/data/ZK-QUOTE.LST "$work/"
# Quote @0000, last changed in month 0, which never comes: a quote is due today.
printf '@0000\001\000\000\000\000\000' >"$work/ZK-BBS.DAT"
build/ZK-BBS "$work"
ansilove -q -o examples/QUOTE.ANS.png "$work/QUOTE.ANS"
cp "$work/QUOTE.TXT" examples/QUOTE.TXT
echo "wrote examples/QUOTE.ANS.png and examples/QUOTE.TXT"
