/*
 * Reads the system clock for the local day and month, and adds the process id to the wall time for
 * a seed.
 */
#include <unistd.h>

#include <ctime>

#include "platform/Clock.h"

void GetDate(Date& today) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  today.da_day = static_cast<int8_t>(local.tm_mday);
  // tm_mon counts from 0, so December's 11 becomes 12.
  today.da_mon = static_cast<int8_t>(local.tm_mon + 1);
}

std::uint64_t FreshSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec) + (static_cast<std::uint64_t>(getpid()) << 40);
}
