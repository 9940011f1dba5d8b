#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/DirectoryLock.h"

// flock() on the directory: reading it needs no write permission, and the lock belongs to
// the open file, which the system closes when the process ends, however it ends.
DirectoryLock::DirectoryLock(const char* dir, Mode mode) {
  int fd;
  do {
    fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  handle_ = fd;
  if (fd < 0) return;
  const int operation = mode == Mode::kExclusive ? LOCK_EX : LOCK_SH;
  while (flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    close(fd);
    handle_ = -1;
    return;
  }
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}
