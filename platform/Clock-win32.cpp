/*
 * Takes the local date and a seed from the Windows clock and the process id.
 */
#include <windows.h>

#include "platform/Clock.h"

void GetDate(Date& today) {
  SYSTEMTIME local;
  GetLocalTime(&local);
  today.da_day = static_cast<int8_t>(local.wDay);
  // wMonth already counts from 1, unlike tm_mon.
  today.da_mon = static_cast<int8_t>(local.wMonth);
}

std::uint64_t FreshSeed() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) +
         (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
}
