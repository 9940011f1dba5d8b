#!/usr/bin/env bash
# The programs depend on the C library alone: on Linux no libstdc++, libgcc_s or libm among
# the libraries ldd lists; on Windows no DLL imported beyond KERNEL32 and the C runtime.
#
#   tests/libraries.sh PROGRAM...
set -u
status=0
for program in "$@"; do
  case "$program" in
    *.EXE)
      imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }')
      extra=$(grep -v -i -x -e KERNEL32.dll -e msvcrt.dll <<<"$imports")
      ;;
    *)
      extra=$(ldd "$program" | grep -E 'libstdc\+\+|libgcc_s|libm\.')
      ;;
  esac
  if [ -n "$extra" ]; then
    echo "$program depends on more than the C library:" >&2
    echo "$extra" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# programs depend on the C library alone"
exit $status
