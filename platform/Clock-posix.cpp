#include <ctime>

#include "platform/Clock.h"

void GetDate(Date& today) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  today.da_day = static_cast<int8_t>(local.tm_mday);
  today.da_mon = static_cast<int8_t>(local.tm_mon + 1);
}
