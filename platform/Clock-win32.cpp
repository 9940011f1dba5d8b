#include <windows.h>

#include "platform/Clock.h"

void GetDate(Date& today) {
  SYSTEMTIME local;
  GetLocalTime(&local);
  today.da_day = static_cast<int8_t>(local.wDay);
  today.da_mon = static_cast<int8_t>(local.wMonth);
}
