// The clock of the test builds: the dates come from ZKBBS_TEST_TODAY, "MM-DD" or a comma list
// "MM-DD,MM-DD,..." of which each reading of the date takes the next, the last repeating,
// so a test can let midnight pass between two readings. The shipped programs never read it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"

void GetDate(Date& today) {
  static int readings = 0;
  const char* dates = std::getenv("ZKBBS_TEST_TODAY");
  if (dates == nullptr) {
    WriteToError("test clock: ZKBBS_TEST_TODAY is not set\n");
    EndProcess(99);
  }
  for (int i = 0; i < readings; ++i) {
    const char* comma = std::strchr(dates, ',');
    if (comma == nullptr) break;
    dates = comma + 1;
  }
  ++readings;
  int month = 0;
  int day = 0;
  if (std::sscanf(dates, "%d-%d", &month, &day) != 2) {
    WriteToError("test clock: ZKBBS_TEST_TODAY must be MM-DD[,MM-DD...]\n");
    EndProcess(99);
  }
  today.da_day = static_cast<int8_t>(day);
  today.da_mon = static_cast<int8_t>(month);
}
