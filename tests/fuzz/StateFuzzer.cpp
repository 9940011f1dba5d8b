// The state file reader on any file: it must take at most the 11 record bytes, and a record
// built from 11 bytes must give the same bytes back.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "state/StateFile.h"
#include "tests/support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch dir;
  dir.Write("ZK-BBS.DAT", {reinterpret_cast<const char*>(data), size});
  const std::string path = dir.Path("ZK-BBS.DAT");
  QuoteStat record;
  SystemError why;
  const int got = ReadStateFile(path.c_str(), record, why);
  if (got < 0 || got > static_cast<int>(kRecordSize)) std::abort();
  if (size >= kRecordSize) {
    const RecordBytes back = ToBytes(FromBytes(reinterpret_cast<const char*>(data), kRecordSize));
    if (std::memcmp(back.data(), data, kRecordSize) != 0) std::abort();
  }
  return 0;
}
