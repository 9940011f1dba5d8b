// Loaded into a program under test with LD_PRELOAD, it makes calls on one named file fail
// with an I/O error, as a failing disk or a network file system may:
//  - closing the file that ZKBBS_TEST_FAIL_CLOSE names, or the new file written to replace
//    it (NAME.zk-XXXXXX), closes it and then fails, as when the server refuses the data;
//  - reading the file that ZKBBS_TEST_FAIL_READ names fails once NAME's first block has
//    been read, or at once when ZKBBS_TEST_FAIL_READ_AT_ONCE is set; with
//    ZKBBS_TEST_FAIL_READ_ONCE_AT=N instead, only the N-th read of each opening of it fails,
//    and the reads after it go on, as a disk that fails now and then does; with
//    ZKBBS_TEST_FAIL_READ_OPENING=K as well, only in the K-th opening.
//  - renaming a file onto one that ZKBBS_TEST_FAIL_RENAME names fails, and the file stays where
//    it was, as when the target is a mount point;
// The programs themselves have no such option.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool IsTheFileToFail(int fd, const char* variable) {
  const char* name = std::getenv(variable);
  if (name == nullptr) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return false;
  const std::string_view target(path, static_cast<std::size_t>(length));
  const std::size_t slash = target.rfind('/');
  if (slash == target.npos) return false;
  const std::string_view file = target.substr(slash + 1);
  const std::string_view wanted = name;
  return file == wanted || (file.starts_with(wanted) && file.substr(wanted.size(), 4) == ".zk-");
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

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto realRead =
      reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
  static bool oneRead = std::getenv("ZKBBS_TEST_FAIL_READ_AT_ONCE") == nullptr;
  static const bool nowAndThen = std::getenv("ZKBBS_TEST_FAIL_READ_ONCE_AT") != nullptr;
  if (nowAndThen) {
    if (IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_READ") && FailsOnce(fd)) {
      errno = EIO;
      return -1;
    }
  } else if (IsTheFileToFail(fd, "ZKBBS_TEST_FAIL_READ")) {
    if (!oneRead) {
      errno = EIO;
      return -1;
    }
    oneRead = false;
  }
  return realRead(fd, buffer, size);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto realRename =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  const char* name = std::getenv("ZKBBS_TEST_FAIL_RENAME");
  if (name != nullptr) {
    const std::string_view target = to;
    const std::size_t slash = target.rfind('/');
    if (target.substr(slash == target.npos ? 0 : slash + 1) == name) {
      errno = EBUSY;
      return -1;
    }
  }
  return realRename(from, to);
}
