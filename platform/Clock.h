// Today's date as the local clock gives it. The year is never used.
#pragma once

#include <cstdint>

struct Date {
  int8_t da_day;  // 1 to 31
  int8_t da_mon;  // 1 to 12
};

void GetDate(Date& today);

// A number that differs from run to run, from the clock and the process.
std::uint64_t FreshSeed();
