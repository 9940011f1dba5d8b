#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
