#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/Files.h"

FileHandle OpenForReading(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

namespace {

FileHandle OpenWriting(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

}  // namespace

FileHandle OpenForWriting(const char* path) {
  return OpenWriting(path, O_TRUNC);
}

FileHandle OpenForRewriting(const char* path) {
  return OpenWriting(path, 0);
}

long ReadFromFile(FileHandle file, char* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = read(static_cast<int>(file), buffer, size);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

bool WriteToFile(FileHandle file, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(static_cast<int>(file), bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool CutFile(FileHandle file) {
  const int fd = static_cast<int>(file);
  struct stat status;
  if (fstat(fd, &status) == 0 && !S_ISREG(status.st_mode)) return true;
  int result;
  do {
    result = ftruncate(fd, 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool CloseFile(FileHandle file) {
  return close(static_cast<int>(file)) == 0;
}

bool JoinPath(char* out, std::size_t size, const char* dir, const char* name) {
  const int length = std::snprintf(out, size, "%s/%s", dir, name);
  return length >= 0 && static_cast<std::size_t>(length) < size;
}

bool FollowLinks(const char* path, char* out, std::size_t size) {
  struct stat status;
  char resolved[PATH_MAX];
  if (lstat(path, &status) == 0 && S_ISLNK(status.st_mode) && realpath(path, resolved) != nullptr)
    path = resolved;
  const int length = std::snprintf(out, size, "%s", path);
  return length >= 0 && static_cast<std::size_t>(length) < size;
}

bool IsOrdinaryOrMissing(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode);
}

FileHandle CreateBeside(const char* path, char* temp, std::size_t size) {
  const int length = std::snprintf(temp, size, "%s.XXXXXX", path);
  if (length < 0 || static_cast<std::size_t>(length) >= size) return kNoFile;
  const int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat status;
  if (stat(path, &status) == 0) {
    fchmod(fd, status.st_mode & 07777);
    // Only a privileged process can give the file away; for others it is theirs already.
    [[maybe_unused]] const bool given = fchown(fd, status.st_uid, status.st_gid) == 0;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  return fd;
}

bool MoveIntoPlace(const char* temp, const char* path) {
  return rename(temp, path) == 0;
}

bool RemoveFile(const char* path) {
  return unlink(path) == 0;
}

namespace {

char interruptPath[PATH_MAX];
volatile std::sig_atomic_t removeOnInterrupt = 0;

extern "C" void RemoveAndEnd(int signal) {
  if (removeOnInterrupt) unlink(interruptPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void RemoveOnInterrupt(const char* path, FileHandle) {
  removeOnInterrupt = 0;
  if (path == nullptr) return;
  std::snprintf(interruptPath, sizeof interruptPath, "%s", path);
  removeOnInterrupt = 1;
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool WriteAt(FileHandle file, std::uint64_t offset, const char* bytes, std::size_t size) {
  return lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) >= 0 &&
         WriteToFile(file, bytes, size);
}

bool FlushToDisk(FileHandle file) {
  return fsync(static_cast<int>(file)) == 0;
}

bool Rewind(FileHandle file) {
  struct stat status;
  return fstat(static_cast<int>(file), &status) == 0 && S_ISREG(status.st_mode) &&
         lseek(static_cast<int>(file), 0, SEEK_SET) == 0;
}

FileHandle OpenScratch() {
  const char* dir = std::getenv("TMPDIR");
  char path[PATH_MAX];
  const int length = std::snprintf(path, sizeof path, "%s/zk-scratch.XXXXXX",
                                   dir != nullptr && dir[0] != '\0' ? dir : "/tmp");
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) return kNoFile;
  const int fd = mkostemp(path, O_CLOEXEC);
  if (fd < 0) return kNoFile;
  unlink(path);
  return fd;
}
