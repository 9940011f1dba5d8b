#!/usr/bin/env bash
# The library scan against grep and wc: for each generated library, the median time of a due
# ZK-BBS run whose quote number is absent (a full scan, then the fallback pass for 0001),
# of a CHECKLST run over the whole library, of `grep -c '^.9999'` and of `wc -l` on the same
# cached file, the ratios, and the peak resident memory of ZK-BBS and of CHECKLST.
#
#   bench/run.sh [RUNS]
#
# Then the start-up: the mean CPU time of a due run on the sample library, of `grep -c` on
# the same file and of an empty C program, over many rounds that run each in turn; and the
# wall time of a due run with its flushes to the disk and without them.
#
# Targets for the 256 MiB libraries: ZK-BBS at most 1.0 times grep and 2.0 times wc, at most
# 4 MiB of memory, and the same memory within 0.5 MiB for 1 MiB and for 256 MiB; CHECKLST
# at most 3.0 times wc, with memory as flat. MAKELST on a 64 MiB fortune file: at most 3.0
# times iconv, with the same memory as on 1 MiB. Start-up: at most 0.8 times grep and 1.3 times
# the empty program.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench: please install ${need[*]} (apt-get install ${need[*]})" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null ||
    { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null; }
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j --target ZK-BBS CHECKLST MAKELST zk-make-library zk-cpu-time >/dev/null
zkbbs=$PWD/build-bench/ZK-BBS
checklst=$PWD/build-bench/CHECKLST
makelst=$PWD/build-bench/MAKELST

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A state file for quote 9998 with a month that never comes: due, and 9999 is wanted.
state="printf '@9998\\0\\0\\0\\0\\1\\0' > $work/data/ZK-BBS.DAT"

median() { # the median, in seconds, of a command in hyperfine's CSV export
  awk -F, -v n="$2" 'NR > 1 && index($1, n) == 1 { print $4 }' "$1"
}

peak() { # the peak resident memory of a command, in KiB; CHECKLST exits 1 on findings
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | awk -F: '/Maximum resident/ { print $2 }'
}

printf '%-18s %10s %10s %10s %9s %9s %10s %10s %9s %10s\n' library ZK-BBS grep wc /grep /wc \
  "peak RSS" CHECKLST /wc "peak RSS"
for sizes in "1 short" "256 short" "256 long"; do
  set -- $sizes
  mkdir -p "$work/data"
  build-bench/zk-make-library "$work/data/ZK-QUOTE.LST" "$1" "$2"
  lib=$work/data/ZK-QUOTE.LST
  # grep exits 1, as no line matches. The commands run without a shell in between (-N), so
  # that the shell's start-up is not timed with them.
  hyperfine -N --style none --ignore-failure --warmup 3 --runs "$runs" \
    --export-csv "$work/times.csv" --prepare "sh -c \"$state\"" \
    "$zkbbs $work/data" "$checklst $work/data" "grep -c '^.9999' $lib" "wc -l $lib" \
    >/dev/null 2>&1
  z=$(median "$work/times.csv" "$zkbbs")
  c=$(median "$work/times.csv" "$checklst")
  g=$(median "$work/times.csv" grep)
  w=$(median "$work/times.csv" wc)
  eval "$state"
  rss=$(peak "$zkbbs" "$work/data")
  crss=$(peak "$checklst" "$work/data")
  awk -v l="$1 MiB $2" -v z="$z" -v g="$g" -v w="$w" -v r="$rss" -v c="$c" -v cr="$crss" 'BEGIN {
    printf "%-18s %9.1fms %9.1fms %9.1fms %8.2fx %8.2fx %7.2f MiB %9.1fms %8.2fx %7.2f MiB\n",
      l, z * 1000, g * 1000, w * 1000, z / g, z / w, r / 1024, c * 1000, c / w, cr / 1024 }'
  rm -rf "$work/data"
done

# MAKELST on a 64 MiB fortune file, against iconv's conversion alone of the same file; and its
# memory on 1 MiB and on 64 MiB, which is to be the same.
echo
printf '%-18s %10s %10s %9s %10s %10s\n' "fortune file" MAKELST iconv /iconv "RSS 1 MiB" "RSS 64 MiB"
build-bench/zk-make-library "$work/small.txt" 1 fortune
build-bench/zk-make-library "$work/fortunes.txt" 64 fortune
hyperfine -N --style none --ignore-failure --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  "$makelst $work/fortunes.txt -o $work/out.lst" \
  "iconv -f UTF-8 -t CP437//TRANSLIT $work/fortunes.txt -o $work/out.txt" >/dev/null 2>&1
m=$(median "$work/times.csv" "$makelst")
i=$(median "$work/times.csv" iconv)
small=$(peak "$makelst" "$work/small.txt" -o "$work/out.lst")
large=$(peak "$makelst" "$work/fortunes.txt" -o "$work/out.lst")
awk -v m="$m" -v i="$i" -v s="$small" -v l="$large" 'BEGIN {
  printf "%-18s %9.1fms %9.1fms %8.2fx %6.2f MiB %6.2f MiB\n", "64 MiB UTF-8", m * 1000, i * 1000,
    m / i, s / 1024, l / 1024 }'

# Start-up. Option 1 makes every run due, with no state to prepare between runs; a run on a
# day already stamped, with option 0, is the one a BBS makes at every later logon.
rounds=$((runs * 10))
mkdir -p "$work/due" "$work/quiet"
cp examples/data/ZK-QUOTE.LST "$work/due/"
cp examples/data/ZK-QUOTE.LST "$work/quiet/"
printf '@0000\1\0\1\0\1\0' > "$work/due/ZK-BBS.DAT"
"$zkbbs" "$work/quiet" 2>/dev/null || true  # stamps today with option 0
cc -O2 -o "$work/empty" bench/Empty.c
times=$(build-bench/zk-cpu-time "$rounds" -- "$zkbbs" "$work/due" -- "$zkbbs" "$work/quiet" \
  -- grep -c '^.9999' "$work/due/ZK-QUOTE.LST" -- "$work/empty")
read -r due quiet g e <<<"$(tr '\n' ' ' <<<"$times")"
echo
printf '%-18s %10s %10s %10s %9s %9s\n' "CPU a run" ZK-BBS grep empty /grep /empty
awk -v d="$due" -v q="$quiet" -v g="$g" -v e="$e" 'BEGIN {
  printf "%-18s %8.3fms %8.3fms %8.3fms %8.2fx %8.2fx\n", "due run", d, g, e, d / g, d / e
  printf "%-18s %8.3fms %8.3fms %8.3fms %8.2fx %8.2fx\n", "nothing due", q, g, e, q / g, q / e }'

# Wall time of a due run on the sample library: each file is put on the disk before it takes
# the old one's place, and the directory after it. The same run in a file system in memory,
# where a flush costs nothing, shows what the flushes cost.
disk=$(mktemp -d "$PWD/build-bench/due.XXXXXX")
memory=$(mktemp -d /dev/shm/zk-due.XXXXXX)
trap 'rm -rf "$work" "$disk" "$memory"' EXIT
for dir in "$disk" "$memory"; do cp "$work/due/ZK-QUOTE.LST" "$work/due/ZK-BBS.DAT" "$dir/"; done
hyperfine -N --style none --warmup 5 --runs "$((runs * 5))" --export-csv "$work/times.csv" \
  "$zkbbs $disk" "$zkbbs $memory" >/dev/null 2>&1
flushed=$(median "$work/times.csv" "$zkbbs $disk")
free=$(median "$work/times.csv" "$zkbbs $memory")
echo
printf '%-18s %12s %12s %9s\n' "wall a due run" "on the disk" "in memory" ratio
awk -v f="$flushed" -v m="$free" 'BEGIN {
  printf "%-18s %10.3fms %10.3fms %8.2fx\n", "sample library", f * 1000, m * 1000, f / m }'
