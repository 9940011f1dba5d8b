#include <unistd.h>

#include <cerrno>

#include "platform/Console.h"

namespace {

void WriteAllTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

void WriteToError(std::string_view text) {
  WriteAllTo(STDERR_FILENO, text);
}

void EndProcess(int status) {
  _exit(status);
}
