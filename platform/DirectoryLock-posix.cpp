#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/DirectoryLock.h"

namespace {

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// flock() on the directory: reading it needs no write permission, and the lock belongs to
// the open file, which the system closes when the process ends, however it ends. The wait
// asks again and again, more slowly as it goes on, since a blocking flock() has no limit.
DirectoryLock::DirectoryLock(const char* dir) {
  int fd;
  do {
    fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  handle_ = fd;
  if (fd < 0) return;
  const double giveUp = Seconds() + kWaitSeconds;
  long pauseNs = 1000000;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || Seconds() >= giveUp) {
      state_ = errno == EWOULDBLOCK ? State::kBusy : State::kNone;
      close(fd);
      handle_ = -1;
      return;
    }
    const timespec pause = {0, pauseNs};
    nanosleep(&pause, nullptr);
    if (pauseNs < 20000000) pauseNs *= 2;
  }
  state_ = State::kHeld;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}
