// Loaded into a program under test with LD_PRELOAD: the program is killed with SIGKILL at the
// start of its n-th call that reaches the file system, n from ZKBBS_TEST_KILL_AT, as a power
// cut, the OOM killer or a BBS event's time limit may stop it at any moment. The call itself
// is never made. A run that makes fewer calls ends as usual. With ZKBBS_TEST_RECORD=FILE, each
// write, flush and rename is recorded as a line of FILE ("write NAME", "fsync NAME",
// "rename FROM TO", each file by the last part of its path, a directory's with a slash after
// it), for a test of the order in which a run puts its files on the disk. The programs
// themselves have no such option. With ZKBBS_TEST_KILL_SIGNAL=N the n-th call gets the
// signal N instead, which the program may handle (SIGTERM, as a request to end), and is then
// made if the program goes on.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Count() {
  static const long target = [] {
    const char* n = std::getenv("ZKBBS_TEST_KILL_AT");
    return n != nullptr ? std::atol(n) : 0L;
  }();
  static const int signal = [] {
    const char* n = std::getenv("ZKBBS_TEST_KILL_SIGNAL");
    return n != nullptr ? std::atoi(n) : SIGKILL;
  }();
  static long calls = 0;
  if (++calls == target) raise(signal);
}

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

const char* LastName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

void RecordLine(const char* line, std::size_t size) {
  static const char* file = std::getenv("ZKBBS_TEST_RECORD");
  if (file == nullptr) return;
  const int fd =
      Real<int(const char*, int, ...)>("open")(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  Real<ssize_t(int, const void*, size_t)>("write")(fd, line, size);
  Real<int(int)>("close")(fd);
}

void Record(const char* call, int fd) {
  if (std::getenv("ZKBBS_TEST_RECORD") == nullptr) return;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return;
  path[length] = '\0';
  struct stat status;
  const bool directory = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  char line[4200];
  const int size =
      std::snprintf(line, sizeof line, "%s %s%s\n", call, LastName(path), directory ? "/" : "");
  if (size > 0) RecordLine(line, static_cast<std::size_t>(size));
}

void Record(const char* call, const char* from, const char* to) {
  char line[8400];
  const int size =
      std::snprintf(line, sizeof line, "%s %s %s\n", call, LastName(from), LastName(to));
  if (size > 0) RecordLine(line, static_cast<std::size_t>(size));
}

mode_t ModeOf(int flags, va_list& rest) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  Count();
  return Real<int(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  Count();
  return Real<int(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  Count();
  return Real<int(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}

int __open_2(const char* path, int flags) {
  Count();
  return Real<int(const char*, int)>("__open_2")(path, flags);
}

int mkostemp(char* pattern, int flags) {
  Count();
  return Real<int(char*, int)>("mkostemp")(pattern, flags);
}

ssize_t read(int fd, void* buffer, size_t size) {
  Count();
  return Real<ssize_t(int, void*, size_t)>("read")(fd, buffer, size);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  Count();
  if (fd > 2) Record("write", fd);
  return Real<ssize_t(int, const void*, size_t)>("write")(fd, bytes, size);
}

int close(int fd) {
  Count();
  return Real<int(int)>("close")(fd);
}

int ftruncate(int fd, off_t length) {
  Count();
  return Real<int(int, off_t)>("ftruncate")(fd, length);
}

int fsync(int fd) {
  Count();
  Record("fsync", fd);
  return Real<int(int)>("fsync")(fd);
}

int fchmod(int fd, mode_t mode) {
  Count();
  return Real<int(int, mode_t)>("fchmod")(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  Count();
  return Real<int(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

int rename(const char* from, const char* to) {
  Count();
  Record("rename", from, to);
  return Real<int(const char*, const char*)>("rename")(from, to);
}

int unlink(const char* path) {
  Count();
  return Real<int(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags) {
  Count();
  return Real<int(int, const char*, int)>("unlinkat")(dir, path, flags);
}

}  // extern "C"
