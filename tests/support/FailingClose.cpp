// Loaded into a program under test with LD_PRELOAD: closing the file whose name
// ZKBBS_TEST_FAIL_CLOSE gives, or the new file written to replace it (NAME.zk-XXXXXX), closes
// it, then reports an I/O error, as a close on a network file system may when the server
// refuses the data written. The programs themselves have no such option.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool IsTheFileToFail(int fd) {
  const char* name = std::getenv("ZKBBS_TEST_FAIL_CLOSE");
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

}  // namespace

extern "C" int close(int fd) {
  static const auto realClose = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
  const bool fail = IsTheFileToFail(fd);
  const int result = realClose(fd);
  if (fail && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}
