// Runs on one data directory take turns: a lock on the directory itself, so that no file is
// left behind in it, held by the process and gone with it, so that a run that is killed never
// leaves the directory locked.
#pragma once

#include <cstdint>

class DirectoryLock {
 public:
  // How long a run waits while nothing in the directory changes: a run that holds the lock
  // that long without replacing a file is taken to be stuck. A queue of runs, each replacing
  // its files in turn, is waited for however long it is.
  static constexpr int kWaitSeconds = 10;

  enum class State {
    kHeld,  // this process alone may write in the directory until the lock is destroyed
    kNone,  // none can be had at all (a missing directory, a file system without locks):
            // the caller goes on as without it
    kBusy,  // another process held it for all of kWaitSeconds, with no change in between
  };

  explicit DirectoryLock(const char* dir);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  State state() const { return state_; }

 private:
  std::intptr_t handle_;
  State state_ = State::kNone;
};
