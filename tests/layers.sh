#!/usr/bin/env bash
# The folders stand in layers, and a file includes only its own folder and those below it:
#   platform/  <  library/  <  state/  <  checker/ maker/ editor/  <  viewer/ generator/
# and within a folder no two parts (a header and its sources) include each other.
#
#   tests/layers.sh SOURCE_DIR
set -u
cd "$1" || exit 2
rank() {
  case "$1" in
    platform) echo 0 ;;
    library) echo 1 ;;
    state) echo 2 ;;
    checker | maker | editor) echo 3 ;;
    viewer | generator) echo 4 ;;
    *) echo -1 ;;
  esac
}
part() {  # platform/Files-posix.cpp and platform/Files.h are one part, platform/Files
  local name=${1%.*}
  echo "${name%-posix}" | sed 's/-win32$//'
}
status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in platform/* library/* state/* checker/* maker/* editor/* viewer/* generator/*; do
  case "$file" in *.h | *.cpp) ;; *) continue ;; esac
  folder=${file%%/*}
  while read -r included; do
    to=${included%%/*}
    [ "$(rank "$to")" -lt 0 ] && continue
    if [ "$to" != "$folder" ] && [ "$(rank "$to")" -ge "$(rank "$folder")" ]; then
      echo "$file includes $included, which is not below it" >&2
      status=1
    fi
    [ "$(part "$file")" != "$(part "$included")" ] && echo "$(part "$file") $(part "$included")"
  done < <(sed -n 's/^#include "\([a-z]*\/[^"]*\)".*/\1/p' "$file") >>"$edges"
done
sort -u "$edges" -o "$edges"
while read -r from to; do
  if grep -qx "$to $from" "$edges" && [[ "$from" < "$to" ]]; then
    echo "$from and $to include each other" >&2
    status=1
  fi
done <"$edges"
exit $status
