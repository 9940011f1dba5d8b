#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// What changes in the directory whenever a run in it replaces a file.
struct Change {
  timespec modified{};
  timespec changed{};
  bool operator==(const Change& other) const {
    return modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

Change LastChange(int dir) {
  struct stat status {};
  if (fstat(dir, &status) != 0) return {};
  return {status.st_mtim, status.st_ctim};
}

}  // namespace

// flock() on the directory: reading it needs no write permission, and the lock belongs to
// the open file, which the system closes when the process ends, however it ends. The wait
// asks again and again, more slowly as it goes on, since a blocking flock() has no limit.
// Its limit measures a stuck run, not a queue: while the runs before this one go on replacing
// files in the directory, each in its turn, the wait starts again.
DirectoryLock::DirectoryLock(const char* dir) {
  int fd;
  do {
    fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  handle_ = fd;
  if (fd < 0) return;
  double giveUp = Seconds() + kWaitSeconds;
  Change seen = LastChange(fd);
  long pauseNs = 1000000;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    if (why == EINTR) continue;
    if (const Change now = LastChange(fd); !(now == seen)) {
      seen = now;
      giveUp = Seconds() + kWaitSeconds;
    }
    if (why != EWOULDBLOCK || Seconds() >= giveUp) {
      state_ = why == EWOULDBLOCK ? State::kBusy : State::kNone;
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
