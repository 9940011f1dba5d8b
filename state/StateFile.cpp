#include "state/StateFile.h"

#include "platform/Files.h"
#include "platform/TextFile.h"

int ReadStateFile(const char* path, QuoteStat& record) {
  TextReader file;
  record = DefaultRecord();
  if (!file.Open(path)) return kStateNotOpened;
  RecordBytes bytes{};
  const std::size_t got = file.Read(bytes.data(), bytes.size());
  file.Close();
  if (file.ReadFailed()) return kStateNotRead;
  record = FromBytes(bytes.data(), got);
  return static_cast<int>(got);
}

bool WriteStateFile(const char* path, const QuoteStat& record, bool alone) {
  TextWriter file;
  if (!file.OpenReplacing(path, alone)) return false;
  const RecordBytes bytes = ToBytes(record);
  file.Write({bytes.data(), bytes.size()});
  return file.Close();
}

bool StateFileLocation::Set(const char* dir) {
  given_ = dir != nullptr;
  dir_ = dir;
  return !given_ || JoinPath(path_, kPathSize, dir, kStateFileName);
}
