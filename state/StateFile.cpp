#include "state/StateFile.h"

#include <cstring>

#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/TextFile.h"

int ReadStateFile(const char* path, QuoteStat& record, SystemError& why) {
  TextReader file;
  record = DefaultRecord();
  if (!file.Open(path)) {
    // Only a file that is not there gives the default record: one that is there but cannot
    // be opened (another user's, a directory, a failing disk) would start the rotation again.
    why = file.failure();
    return IsMissing(why) ? kStateNotOpened : kStateNotRead;
  }
  RecordBytes bytes{};
  const std::size_t got = file.Read(bytes.data(), bytes.size());
  file.Close();
  if (file.ReadFailed()) {
    why = file.failure();
    return kStateNotRead;
  }
  record = FromBytes(bytes.data(), got);
  return static_cast<int>(got);
}

bool WriteStateFile(const char* path, const QuoteStat& record, SystemError& why) {
  TextWriter file;
  bool written = file.OpenReplacing(path);
  if (written) {
    const RecordBytes bytes = ToBytes(record);
    file.Write({bytes.data(), bytes.size()});
    written = file.Close();
  }
  if (!written) why = file.failure();
  return written;
}

void StateFileLocation::SetFromArguments(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '\0')) UsageError();
  if (Set(argc == 2 ? argv[1] : nullptr)) return;
  SayDirectoryTooLong(std::strlen(argv[1]), kMaxDirLength);
  EndProgram(2);
}

bool StateFileLocation::Set(const char* dir) {
  given_ = dir != nullptr;
  dir_ = dir;
  return !given_ || JoinPath(path_, kPathSize, dir, kStateFileName);
}
