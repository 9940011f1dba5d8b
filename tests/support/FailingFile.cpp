// Loaded into a program under test with LD_PRELOAD, it makes calls on one named file fail
// with an I/O error, as a failing disk or a network file system may:
//  - closing the file that ZKBBS_TEST_FAIL_CLOSE names, or the new file written to replace
//    it (NAME.zk-XXXXXX), closes it and then fails, as when the server refuses the data;
//  - reading the file that ZKBBS_TEST_FAIL_READ names fails once NAME's first block has
//    been read, or at once when ZKBBS_TEST_FAIL_READ_AT_ONCE is set, or after as many reads
//    of it, all opens together, as ZKBBS_TEST_FAIL_READ_AFTER gives; with
//    ZKBBS_TEST_FAIL_READ_ONCE_AT=N instead, only the N-th read of each opening of it fails,
//    and the reads after it go on, as a disk that fails now and then does; with
//    ZKBBS_TEST_FAIL_READ_OPENING=K as well, only in the K-th opening;
//  - reading standard input fails where ZKBBS_TEST_FAIL_READ_STDIN is set;
//  - reading back at an offset (pread) from the file that ZKBBS_TEST_FAIL_PREAD names, or from
//    the new file written to replace it, fails;
//  - fstat() of the file that ZKBBS_TEST_FAIL_FSTAT names fails, and leaves the mode of a
//    directory in its buffer;
//  - opening the file that ZKBBS_TEST_FAIL_OPEN names fails with an I/O error; with
//    ZKBBS_TEST_FAIL_OPEN_AT=N, only its N-th opening fails, and for want of permission
//    (EACCES), as when the sysop changes the file's mode while a program reads it;
//  - creating the new file written to replace the one ZKBBS_TEST_FAIL_CREATE names fails as
//    on a disk with no free inodes (ENOSPC);
//  - every flush to the disk (fsync, fdatasync) takes ZKBBS_TEST_SLOW_FSYNC_MS milliseconds
//    more, as on a slow disk;
//  - fchmod() of the new file written to replace the one ZKBBS_TEST_FAIL_FCHMOD names fails,
//    and so does unlink() of the one ZKBBS_TEST_FAIL_UNLINK names;
//  - renaming a file onto one that ZKBBS_TEST_FAIL_RENAME names fails, and the file stays where
//    it was, as when the target is a mount point; with ZKBBS_TEST_FAIL_RENAME_AFTER=N, the
//    first N such renames succeed.
// It also writes each read of the file that ZKBBS_TEST_LOG_READS names to the file that
// ZKBBS_TEST_READ_LOG names, a line each: the offset in the file it reads from, the bytes it
// asks for and the address it reads to modulo 64.
// The programs themselves have no such option.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Whether the last name of `target` is `wanted`, or the new file written beside it.
bool NamesTheFile(std::string_view target, std::string_view wanted, bool besideOnly) {
  const std::size_t slash = target.rfind('/');
  const std::string_view file = slash == target.npos ? target : target.substr(slash + 1);
  const bool beside = file.starts_with(wanted) && file.substr(wanted.size(), 4) == ".zk-";
  return beside || (!besideOnly && file == wanted);
}

bool IsTheFileToFail(int fd, const char* variable, bool besideOnly = false) {
  const char* name = std::getenv(variable);
  if (name == nullptr) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return false;
  const std::string_view target(path, static_cast<std::size_t>(length));
  if (target.rfind('/') == target.npos) return false;
  return NamesTheFile(target, name, besideOnly);
}

long NumberFrom(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr ? 0 : std::atol(value);
}

// The reads made so far from each descriptor since it was opened, and the openings of the
// file to fail: a descriptor's first read is that of a new opening.
constexpr int kMaxDescriptors = 1024;
long readsOf[kMaxDescriptors];
long openings = 0;

// Whether this read, the next of descriptor `fd` on the file to fail, is the one to fail once.
bool FailsOnce(int fd) {
  static const long failingRead = NumberFrom("ZKBBS_TEST_FAIL_READ_ONCE_AT");
  static const long failingOpening = NumberFrom("ZKBBS_TEST_FAIL_READ_OPENING");
  if (fd < 0 || fd >= kMaxDescriptors) return false;
  if (readsOf[fd] == 0) ++openings;
  ++readsOf[fd];
  return readsOf[fd] == failingRead && (failingOpening == 0 || openings == failingOpening);
}

}  // namespace

namespace {

bool OpenFails(const char* path) {
  const char* name = std::getenv("ZKBBS_TEST_FAIL_OPEN");
  if (name == nullptr) return false;
  const std::string_view target = path;
  const std::size_t slash = target.rfind('/');
  return (slash == target.npos ? target : target.substr(slash + 1)) == name;
}

template <typename Open>
int OpenOrFail(Open realOpen, const char* path, int flags, mode_t mode) {
  if (OpenFails(path)) {
    static const long failingOpening = NumberFrom("ZKBBS_TEST_FAIL_OPEN_AT");
    static long namedOpenings = 0;
    if (failingOpening == 0) {
      errno = EIO;
      return -1;
    }
    if (++namedOpenings == failingOpening) {
      errno = EACCES;
      return -1;
    }
  }
  return realOpen(path, flags, mode);
}

mode_t ModeOf(int flags, va_list rest) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, mode_t) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  static const auto realOpen =
      reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return OpenOrFail(realOpen, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  static const auto realOpen =
      reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open64"));
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return OpenOrFail(realOpen, path, flags, mode);
}

// A build that checks the arguments of open() at compile time calls these where it cannot
// tell whether a mode is passed.
extern "C" int __open_2(const char* path, int flags) {
  static const auto realOpen =
      reinterpret_cast<int (*)(const char*, int)>(dlsym(RTLD_NEXT, "__open_2"));
  return OpenOrFail([](const char* p, int f, mode_t) { return realOpen(p, f); }, path, flags, 0);
}

extern "C" int __open64_2(const char* path, int flags) {
  static const auto realOpen =
      reinterpret_cast<int (*)(const char*, int)>(dlsym(RTLD_NEXT, "__open64_2"));
  return OpenOrFail([](const char* p, int f, mode_t) { return realOpen(p, f); }, path, flags, 0);
}

extern "C" int close(int fd) {
  static const auto realClose = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
  if (fd >= 0 && fd < kMaxDescriptors) readsOf[fd] = 0;
  const bool fail = IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_CLOSE");
  const int result = realClose(fd);
  if (fail && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}

namespace {

void LogRead(int fd, const void* buffer, size_t size) {
  const char* log = std::getenv("ZKBBS_TEST_READ_LOG");
  if (log == nullptr) return;
  char line[96];
  const int length = std::snprintf(
      line, sizeof line, "%lld %zu %u\n", static_cast<long long>(lseek(fd, 0, SEEK_CUR)), size,
      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer) % 64));
  const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out < 0) return;
  if (write(out, line, static_cast<size_t>(length)) != length) std::abort();
  close(out);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto realRead =
      reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
  static long readsLeft = [] {
    if (std::getenv("ZKBBS_TEST_FAIL_READ_AT_ONCE") != nullptr) return 0L;
    const char* after = std::getenv("ZKBBS_TEST_FAIL_READ_AFTER");
    return after != nullptr ? std::atol(after) : 1L;
  }();
  static const bool nowAndThen = std::getenv("ZKBBS_TEST_FAIL_READ_ONCE_AT") != nullptr;
  if (IsTheFileToFail(fd, "ZKBBS_TEST_LOG_READS")) LogRead(fd, buffer, size);
  if (fd == STDIN_FILENO && std::getenv("ZKBBS_TEST_FAIL_READ_STDIN") != nullptr) {
    errno = EIO;
    return -1;
  }
  if (nowAndThen) {
    if (IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_READ") && FailsOnce(fd)) {
      errno = EIO;
      return -1;
    }
  } else if (IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_READ")) {
    if (readsLeft == 0) {
      errno = EIO;
      return -1;
    }
    --readsLeft;
  }
  return realRead(fd, buffer, size);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static const auto realPread =
      reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pread"));
  if (IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_PREAD")) {
    errno = EIO;
    return -1;
  }
  return realPread(fd, buffer, size, offset);
}

extern "C" int fstat(int fd, struct stat* status) {
  static const auto realFstat =
      reinterpret_cast<int (*)(int, struct stat*)>(dlsym(RTLD_NEXT, "fstat"));
  if (IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_FSTAT")) {
    // What a failed call leaves in the buffer is undefined: here, the mode of a directory.
    status->st_mode = S_IFDIR;
    errno = EIO;
    return -1;
  }
  return realFstat(fd, status);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto realFchmod = reinterpret_cast<int (*)(int, mode_t)>(dlsym(RTLD_NEXT, "fchmod"));
  if (IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_FCHMOD", true)) {
    errno = EPERM;
    return -1;
  }
  return realFchmod(fd, mode);
}

extern "C" int unlink(const char* path) {
  static const auto realUnlink = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
  const char* name = std::getenv("ZKBBS_TEST_FAIL_UNLINK");
  if (name != nullptr && NamesTheFile(path, name, true)) {
    errno = EACCES;
    return -1;
  }
  return realUnlink(path);
}

namespace {

bool CreationFails(const char* templatePath) {
  const char* name = std::getenv("ZKBBS_TEST_FAIL_CREATE");
  return name != nullptr && NamesTheFile(templatePath, name, true);
}

void SlowFlush() {
  if (const char* ms = std::getenv("ZKBBS_TEST_SLOW_FSYNC_MS")) usleep(1000 * std::atoi(ms));
}

}  // namespace

extern "C" int mkostemp(char* templatePath, int flags) {
  static const auto real = reinterpret_cast<int (*)(char*, int)>(dlsym(RTLD_NEXT, "mkostemp"));
  if (CreationFails(templatePath)) {
    errno = ENOSPC;
    return -1;
  }
  return real(templatePath, flags);
}

extern "C" int mkostemp64(char* templatePath, int flags) {
  static const auto real = reinterpret_cast<int (*)(char*, int)>(dlsym(RTLD_NEXT, "mkostemp64"));
  if (CreationFails(templatePath)) {
    errno = ENOSPC;
    return -1;
  }
  return real(templatePath, flags);
}

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  SlowFlush();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  SlowFlush();
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto realRename =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  const char* name = std::getenv("ZKBBS_TEST_FAIL_RENAME");
  static long renames = 0;
  if (name != nullptr && NamesTheFile(to, name, false) &&
      ++renames > NumberFrom("ZKBBS_TEST_FAIL_RENAME_AFTER")) {
    errno = EBUSY;
    return -1;
  }
  return realRename(from, to);
}
