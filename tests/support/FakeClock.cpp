// The clock of the test builds: the dates come from ZKBBS_TEST_TODAY, "MM-DD" or a comma list
// "MM-DD,MM-DD,..." of which each reading of the date takes the next, the last repeating,
// so a test can let midnight pass between two readings. The shipped programs never read it.
//
// With ZKBBS_TEST_HOLD=PATH the first reading, which a run makes once it holds the data
// directory and has read the state, creates the file PATH and then waits until the run is
// killed, for the tests of what a killed run leaves behind.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/TextFile.h"

namespace {

[[noreturn]] void Hold(const char* path) {
  TextWriter marker;
  if (marker.OpenReplacing(path)) marker.Close();
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    pause();
#endif
  }
}

}  // namespace

void GetDate(Date& today) {
  static int readings = 0;
  const char* dates = std::getenv("ZKBBS_TEST_TODAY");
  if (dates == nullptr) {
    WriteToError("test clock: ZKBBS_TEST_TODAY is not set\n");
    EndProcess(99);
  }
  if (const char* hold = std::getenv("ZKBBS_TEST_HOLD"); hold != nullptr && readings == 0)
    Hold(hold);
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
