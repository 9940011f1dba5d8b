#!/usr/bin/env bash
# The library scan against the machine's own tools, in one run on the same cached files:
# ZK-BBS, CHECKLST and MAKELST each against `cat`, `wc -l`, `grep -c '^.9999'` and `iconv`,
# as ratios, on generated libraries of 256 MiB (CR LF line ends, quotes of one to five
# lines, the wanted number 9999 absent, so that a due run scans the whole library and then
# makes the fallback pass for 0001) with short lines, long lines, and short lines dense with
# at signs and numbers like the wanted one; MAKELST on a 64 MiB fortune file. Then memory on
# 1 MiB and on 256 MiB (64 MiB for MAKELST), a due run against the floor it must pay, and a
# run with nothing due against an empty program.
#
# The machine's speed drifts in phases of minutes, so the commands of a row take turns: round
# after round, each command runs once per round (the order turned by one each round), after
# warm-up rounds that are not counted; a command's time is its median over the rounds, and the
# ratios are taken between those medians. Each program row gives its user time (the mean over
# the rounds) beside its wall time, to tell its own work from the kernel's copy of the file.
#
#   bench/run.sh [RUNS]           BENCH_CPU=N runs every command on CPU N alone (taskset)
#
# Targets:
#   ZK-BBS     at most 1.0 times wc -l and 2.0 times cat, short, long and dense lines
#   CHECKLST   at most 2.0 times wc -l, short, long and dense lines
#   MAKELST    at most 1.0 times iconv on the fortune file
#   memory     at most 4 MiB each, and the same within 0.5 MiB on 1 MiB as on the large file
#   due run    at most 1.3 times the floor: three files of the same sizes written beside,
#              each flushed and renamed, and the directory flushed after it (wall time, on
#              the disk)
#   nothing due  at most 1.3 times the empty program (CPU time)
# Every row says whether it meets its targets, and which it misses, and the last lines name the
# rows that miss; the script ends with status 1 when one misses.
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
jobs=$(nproc)  # as many jobs as cores, but no more than 8
[ "$jobs" -le 8 ] || jobs=8
cmake --build build-bench -j"$jobs" --target ZK-BBS CHECKLST MAKELST zk-make-library zk-cpu-time \
  zk-floor >/dev/null
zkbbs=$PWD/build-bench/ZK-BBS
checklst=$PWD/build-bench/CHECKLST
makelst=$PWD/build-bench/MAKELST
pin=()
[ -z "${BENCH_CPU:-}" ] || pin=(taskset -c "$BENCH_CPU")

work=$(mktemp -d)
disk=$(mktemp -d "$PWD/build-bench/due.XXXXXX")
trap 'rm -rf "$work" "$disk"' EXIT
missed=0
misses=()

# A state file for quote 9998 with a month that never comes: due, and 9999 is wanted.
state="printf '@9998\\0\\0\\0\\0\\1\\0' > $work/data/ZK-BBS.DAT"

# turns CSV WARMUP ROUNDS [OPTION...] -- COMMAND...: runs the commands in turn, each once per
# round, and gathers the rounds after the warm-up in CSV (hyperfine's columns, a line per run).
# Each round is one hyperfine call, with the OPTIONs, that runs each command once, so that
# hyperfine's own start-up is not timed; the command that starts a round moves by one each
# round, so that none always follows the same one.
turns() {
  local csv=$1 warmup=$2 rounds=$3 round k
  shift 3
  local -a options=() order
  while [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  shift
  : >"$csv"
  for ((round = 0; round < warmup + rounds; round++)); do
    order=()
    for ((k = 0; k < $#; k++)); do
      order+=("${@:$(((round + k) % $# + 1)):1}")
    done
    "${pin[@]}" hyperfine -N --style none --runs 1 "${options[@]}" \
      --export-csv "$work/round.csv" "${order[@]}" >/dev/null 2>&1
    [ "$round" -lt "$warmup" ] || tail -n +2 "$work/round.csv" >>"$csv"
  done
}

median() { # CSV NAME: the median over the rounds, in seconds, of a command's wall time
  awk -F, -v n="$2" 'index($1, n) == 1 { print $4 }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# CSV NAME: the mean over the rounds, in seconds, of a command's user time. The kernel splits
# a run's CPU time between user and system by the clock ticks (milliseconds apart) that found
# it in each, so one run's user time comes in steps of about a tick, and a median would too.
user() {
  awk -F, -v n="$2" 'index($1, n) == 1 { sum += $5; count++ } END { print sum / count }' "$1"
}

peak() { # the peak resident memory of a command, in KiB; CHECKLST exits 1 on findings
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | awk -F: '/Maximum resident/ { print $2 }'
}

# verdict NAME VALUE LIMIT...: "ok" when the value is at most every limit, else "MISSES".
verdict() {
  awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'
}

# Prints one row of ratios and whether it meets its targets; `checks` holds pairs of a
# reference name and the most the ratio to it may be.
row() { # FILE PROGRAM TIME USER CAT WC GREP ICONV CHECKS...
  local file=$1 program=$2 t=$3 u=$4 c=$5 w=$6 g=$7 i=$8
  shift 8
  local result=ok target="" short=""
  while [ $# -gt 0 ]; do
    local ref=$1 limit=$2 value
    shift 2
    case $ref in
      cat) value=$(awk -v t="$t" -v r="$c" 'BEGIN { print t / r }') ;;
      wc) value=$(awk -v t="$t" -v r="$w" 'BEGIN { print t / r }') ;;
      iconv) value=$(awk -v t="$t" -v r="$i" 'BEGIN { print t / r }') ;;
    esac
    target+="$ref<=$limit "
    verdict "$value" "$limit" || short+="${short:+, }$ref"
  done
  [ -z "$short" ] || { result="MISSES ($short)"; missed=1; misses+=("$program on $file ($short)"); }
  awk -v f="$file" -v p="$program" -v t="$t" -v u="$u" -v c="$c" -v w="$w" -v g="$g" \
    -v i="$i" -v target="$target" -v r="$result" 'BEGIN {
    printf "%-15s %-9s %8.1fms %8.1fms %6.2f %6.2f %6.2f %6.2f   %-20s %s\n", f, p, t * 1000,
      u * 1000, t / c, t / w, t / g, t / i, target, r }'
}

printf '%-15s %-9s %10s %10s %6s %6s %6s %6s   %-20s %s\n' file program time user /cat /wc \
  /grep /iconv target verdict
mkdir -p "$work/data"
lib=$work/data/ZK-QUOTE.LST
declare -A rss
for kind in short long dense; do
  build-bench/zk-make-library "$lib" 256 "$kind"
  sync "$lib"  # no write-back of the new file while the commands are timed
  # grep exits 1, as no line matches. The commands run without a shell in between (-N), so
  # that the shell's start-up is not timed with them.
  turns "$work/times.csv" 2 "$runs" --ignore-failure --prepare "sh -c \"$state\"" -- \
    "$zkbbs $work/data" "$checklst $work/data" "cat $lib" "wc -l $lib" \
    "grep -c ^.9999 $lib" "iconv -f CP437 -t UTF-8 $lib"
  c=$(median "$work/times.csv" cat)
  w=$(median "$work/times.csv" wc)
  g=$(median "$work/times.csv" grep)
  i=$(median "$work/times.csv" iconv)
  row "256 MiB $kind" ZK-BBS "$(median "$work/times.csv" "$zkbbs")" \
    "$(user "$work/times.csv" "$zkbbs")" "$c" "$w" "$g" "$i" wc 1.0 cat 2.0
  row "256 MiB $kind" CHECKLST "$(median "$work/times.csv" "$checklst")" \
    "$(user "$work/times.csv" "$checklst")" "$c" "$w" "$g" "$i" wc 2.0
  if [ "$kind" = short ]; then
    eval "$state"
    rss[zk256]=$(peak "$zkbbs" "$work/data")
    rss[ck256]=$(peak "$checklst" "$work/data")
  fi
done

# MAKELST lays out and encodes; iconv only converts the same file.
build-bench/zk-make-library "$work/fortunes.txt" 64 fortune
sync "$work/fortunes.txt"
turns "$work/times.csv" 2 "$runs" --ignore-failure -- \
  "$makelst $work/fortunes.txt -o $work/out.lst" "cat $work/fortunes.txt" \
  "wc -l $work/fortunes.txt" "grep -c ^.9999 $work/fortunes.txt" \
  "iconv -f UTF-8 -t CP437//TRANSLIT $work/fortunes.txt -o $work/out.txt"
row "64 MiB fortune" MAKELST "$(median "$work/times.csv" "$makelst")" \
  "$(user "$work/times.csv" "$makelst")" "$(median "$work/times.csv" cat)" \
  "$(median "$work/times.csv" wc)" "$(median "$work/times.csv" grep)" \
  "$(median "$work/times.csv" iconv)" iconv 1.0
rss[mk64]=$(peak "$makelst" "$work/fortunes.txt" -o "$work/out.lst")

# Memory does not grow with the file.
build-bench/zk-make-library "$lib" 1 short
eval "$state"
rss[zk1]=$(peak "$zkbbs" "$work/data")
rss[ck1]=$(peak "$checklst" "$work/data")
build-bench/zk-make-library "$work/small.txt" 1 fortune
rss[mk1]=$(peak "$makelst" "$work/small.txt" -o "$work/out.lst")
echo
printf '%-10s %12s %12s   %s\n' "peak RSS" "1 MiB" "large" verdict
for p in zk:ZK-BBS ck:CHECKLST mk:MAKELST; do
  key=${p%%:*}
  large=${rss[${key}256]:-${rss[${key}64]:-}}
  small=${rss[${key}1]}
  result=MISSES
  if awk -v s="$small" -v l="$large" 'BEGIN { d = l - s; if (d < 0) d = -d;
      exit !(l <= 4096 && s <= 4096 && d <= 512) }'; then
    result=ok
  else
    missed=1
    misses+=("${p#*:} memory")
  fi
  awk -v n="${p#*:}" -v s="$small" -v l="$large" -v r="$result" 'BEGIN {
    printf "%-10s %8.2f MiB %8.2f MiB   %s\n", n, s / 1024, l / 1024, r }'
done

# A due run on the sample library against the floor it must pay, wall time in a directory
# on the disk: the files it replaces, of the sizes it writes them, each flushed and renamed,
# and the directory flushed after each. Both run in the directory, named ".", as a path in
# the checkout may be longer than the generator takes.
cp examples/data/ZK-QUOTE.LST "$disk/"
printf '@0000\1\0\1\0\1\0' > "$disk/ZK-BBS.DAT"
(cd "$disk" && "$zkbbs" . 2>/dev/null)
sizes=$(stat -c %s "$disk/QUOTE.TXT" "$disk/QUOTE.ANS" "$disk/ZK-BBS.DAT" | tr '\n' ' ')
floor="$PWD/build-bench/zk-floor . $sizes"
(cd "$disk" && turns "$work/times.csv" 5 "$((runs * 5))" -- "$zkbbs ." "$floor")
due=$(median "$work/times.csv" "$zkbbs")
least=$(median "$work/times.csv" "$PWD/build-bench/zk-floor")

# A run on a day that already has its quote, with option 0, as a BBS makes at every later
# logon, against an empty C program: mean CPU time over many rounds that run each in turn.
mkdir -p "$work/quiet"
cp examples/data/ZK-QUOTE.LST "$work/quiet/"
"$zkbbs" "$work/quiet" 2>/dev/null || true  # stamps today with option 0
cc -O2 -o "$work/empty" bench/Empty.c
read -r quiet empty <<<"$("${pin[@]}" build-bench/zk-cpu-time "$((runs * 10))" -- "$zkbbs" \
  "$work/quiet" -- "$work/empty" | tr '\n' ' ')"
echo
printf '%-28s %10s %10s %7s   %-8s %s\n' run ZK-BBS floor ratio target verdict
for r in "due, wall on the disk:$due:$least:1.3:s" "nothing due, CPU:$quiet:$empty:1.3:ms"; do
  IFS=: read -r name mine base limit unit <<<"$r"
  result=ok
  verdict "$(awk -v a="$mine" -v b="$base" 'BEGIN { print a / b }')" "$limit" ||
    { result=MISSES; missed=1; misses+=("the ${name%%,*} run"); }
  awk -v n="$name" -v a="$mine" -v b="$base" -v l="$limit" -v u="$unit" -v r="$result" 'BEGIN {
    f = u == "s" ? 1000 : 1
    printf "%-28s %8.3fms %8.3fms %6.2fx   <=%-6s %s\n", n, a * f, b * f, a / b, l, r }'
done
echo
if [ ${#misses[@]} -eq 0 ]; then
  echo "Every row meets its targets."
else
  [ ${#misses[@]} -eq 1 ] && echo "1 row misses its targets:" ||
    echo "${#misses[@]} rows miss their targets:"
  printf '  %s\n' "${misses[@]}"
fi
exit "$missed"
