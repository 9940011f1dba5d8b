/*
 * Gives each test a directory of its own and deletes it on destruction. The constructor makes the
 * directory and stores its name in dir_, from which Path builds the file names the other methods
 * use. HandToUnprivilegedUser changes only what exists when it is called, so fixtures come first.
 */
#include "tests/support/Scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

bool RunningAsRoot() {
  return geteuid() == 0;
}

Scratch::Scratch() {
  std::string pattern = (fs::temp_directory_path() / "zkbbs-test-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  // Reachable by the unprivileged user too; what it may change is set per file.
  chmod(dir_.c_str(), 0755);
}

Scratch::~Scratch() {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
    // Adding owner rights lets remove_all empty directories a test had locked. Links are skipped
    // because the change would reach their targets, perhaps outside dir_.
    if (!entry.is_symlink())
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(dir_, ignored);
}

std::string Scratch::Path(std::string_view name) const {
  // Plain joining keeps an absolute name inside: "/a" gives dir_ + "//a", where the path operator
  // / would give "/a".
  return dir_ + "/" + std::string(name);
}

void Scratch::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream file(Path(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write fixture " + std::string(name));
}

std::optional<std::string> Scratch::Read(std::string_view name) const {
  std::error_code ignored;
  if (!fs::is_regular_file(Path(name), ignored)) return std::nullopt;  // not /dev/full
  std::ifstream file(Path(name), std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

bool Scratch::Exists(std::string_view name) const {
  std::error_code ignored;
  // symlink_status doesn't follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(Path(name), ignored));
}

void Scratch::Remove(std::string_view name) const {
  fs::remove(Path(name));
}

void Scratch::MakeDir(std::string_view name) const {
  fs::create_directories(Path(name));
}

void Scratch::Link(std::string_view name, const std::string& target) const {
  fs::create_symlink(target, Path(name));
}

void Scratch::MakeReadOnly(std::string_view name) const {
  fs::permissions(Path(name),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

std::vector<std::string> Scratch::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  return names;
}

void Scratch::HandToUnprivilegedUser() const {
  if (!RunningAsRoot()) return;
  if (lchown(dir_.c_str(), kNobody, kNogroup) != 0) throw std::runtime_error("chown failed");
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    // lchown changes a link itself, never its target.
    if (lchown(entry.path().c_str(), kNobody, kNogroup) != 0)
      throw std::runtime_error("chown failed");
  }
}
