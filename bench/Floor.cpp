// What a due run cannot do without: three files of the given sizes written beside their
// targets in DIR, each put on the disk, renamed over its target and the directory put on the
// disk after it, as the generator replaces QUOTE.TXT, QUOTE.ANS and ZK-BBS.DAT.
//
//   zk-floor DIR SIZE SIZE SIZE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: zk-floor DIR SIZE SIZE SIZE\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const int directory = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  static char bytes[64 * 1024];
  std::memset(bytes, 'x', sizeof bytes);
  for (int k = 0; k < 3; ++k) {
    const std::string target = dir + "/FLOOR" + std::to_string(k);
    const std::string beside = target + ".new";
    const int file = open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t left = std::strtoul(argv[2 + k], nullptr, 10);
    while (left > 0) {
      const std::size_t part = left < sizeof bytes ? left : sizeof bytes;
      if (write(file, bytes, part) != static_cast<ssize_t>(part)) return 1;
      left -= part;
    }
    if (fsync(file) != 0 || close(file) != 0) return 1;
    if (rename(beside.c_str(), target.c_str()) != 0 || fsync(directory) != 0) return 1;
  }
  return close(directory) == 0 ? 0 : 1;
}
