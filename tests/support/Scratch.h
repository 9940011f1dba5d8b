// Scratch directories for tests and fuzz targets, and the unprivileged user that tests
// hand them to.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

bool RunningAsRoot();

// A fresh temporary directory, removed with everything in it when the test ends.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(std::string_view name) const;

  void Write(std::string_view name, std::string_view bytes) const;
  // The bytes of an ordinary file; none for a missing file, a directory or a device.
  std::optional<std::string> Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // The names in the directory, in order.
  std::vector<std::string> Names() const;
  void Remove(std::string_view name) const;
  void MakeDir(std::string_view name) const;
  void Link(std::string_view name, const std::string& target) const;
  void MakeReadOnly(std::string_view name) const;

  // Gives the whole directory to the unprivileged user that RunOptions::unprivileged runs
  // as, so that file modes bind even when the tests run as root.
  void HandToUnprivilegedUser() const;

 private:
  std::string dir_;
};
