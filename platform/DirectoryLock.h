// Runs on one data directory take turns: a lock on the directory itself, so that no file is
// left behind in it, held by the process and gone with it, so that a run that is killed never
// leaves the directory locked.
#pragma once

#include <cstdint>

class DirectoryLock {
 public:
  enum class Mode { kShared, kExclusive };

  // Waits until the lock on `dir` is had. Where none can be had at all (a missing directory,
  // a file system without locks), it holds nothing and the caller goes on as without it.
  DirectoryLock(const char* dir, Mode mode);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  std::intptr_t handle_;
};
