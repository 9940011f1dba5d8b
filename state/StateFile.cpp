#include "state/StateFile.h"

#include "platform/Files.h"
#include "platform/TextFile.h"

int ReadStateFile(const char* path, QuoteStat& record, SystemError& why) {
  TextReader file;
  record = DefaultRecord();
  if (!file.Open(path)) {
    why = file.failure();
    return kStateNotOpened;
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

bool WriteStateFile(const char* path, const QuoteStat& record, bool alone, SystemError& why) {
  TextWriter file;
  bool written = file.OpenReplacing(path, alone);
  if (written) {
    const RecordBytes bytes = ToBytes(record);
    file.Write({bytes.data(), bytes.size()});
    written = file.Close();
  }
  if (!written) why = file.failure();
  return written;
}

bool StateFileLocation::Set(const char* dir) {
  given_ = dir != nullptr;
  dir_ = dir;
  return !given_ || JoinPath(path_, kPathSize, dir, kStateFileName);
}
