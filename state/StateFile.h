// ZK-BBS.DAT on disk: the 11 record bytes through the text-mode translation, nothing else.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Files.h"
#include "state/QuoteStat.h"

constexpr const char* kStateFileName = "ZK-BBS.DAT";

// What ReadStateFile() returns when there is no such file, or when one is there but could not
// be opened or read.
constexpr int kStateNotOpened = -1;
constexpr int kStateNotRead = -2;

// Fills `record` from the state file at `path`. Returns how many of the 11 record bytes the
// file supplied (the rest come from the default record), or kStateNotOpened or kStateNotRead;
// `record` is then the default record, and `why` the system's reason.
int ReadStateFile(const char* path, QuoteStat& record, SystemError& why);

// Stores `record` as the state file at `path`, replacing the old one whole (Replacement.h).
// False when the file could not be written; the old one is then as it was; `why` is the
// system's reason for a failure.
bool WriteStateFile(const char* path, const QuoteStat& record, SystemError& why);

// Where EDITSTAT and SHOWSTAT find the state file: in the directory given, or by its bare name
// in the current directory when none is.
class StateFileLocation {
 public:
  static constexpr std::size_t kPathSize = 4096;
  // The longest directory whose state file's path fits.
  static constexpr std::size_t kMaxDirLength =
      kPathSize - 2 - std::string_view(kStateFileName).size();

  // `dir` is nullptr for the current directory. False when the path would not fit.
  bool Set(const char* dir);
  // From the command line "PROGRAM [DIR]", whose errors end the program: the usage for more
  // than one argument or an empty one, a line for a directory name too long.
  void SetFromArguments(int argc, char** argv);

  bool given() const { return given_; }
  const char* dir() const { return given_ ? dir_ : "."; }
  const char* path() const { return given_ ? path_ : kStateFileName; }

 private:
  bool given_ = false;
  const char* dir_ = nullptr;
  char path_[kPathSize] = {};
};
