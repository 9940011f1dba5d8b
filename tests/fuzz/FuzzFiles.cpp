/*
 * Keeps fuzz inputs in one temporary directory per process, where a repeated name overwrites its
 * file; a failed setup or write aborts the run.
 */
#include "tests/fuzz/FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

struct ScratchDir {
  ScratchDir() : path((std::filesystem::temp_directory_path() / "zk-fuzz-XXXXXX").string()) {
    if (mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

const std::string& FuzzDir() {
  static const ScratchDir dir;
  return dir.path;
}

std::string WriteFuzzFile(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzDir() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // fclose is checked too, since buffered bytes may fail only there. An empty input passes, as 0
  // equals 0.
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
    std::abort();
  return path;
}
