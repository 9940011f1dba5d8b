/*
 * Converts the state record to and from its 11 bytes and steps the quote number. The integers are
 * split into bytes by hand, so the layout depends on neither struct padding nor the processor's
 * byte order.
 */
#include "state/QuoteStat.h"

#include <algorithm>

namespace {

void PutInt16(char* out, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out[0] = static_cast<char>(bits & 0xFF);
  out[1] = static_cast<char>(bits >> 8);
}

int16_t GetInt16(const char* in) {
  // Unsigned first, or a low byte of 0xFF would sign-extend and overwrite the high one.
  const auto low = static_cast<unsigned char>(in[0]);
  const auto high = static_cast<unsigned char>(in[1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

}  // namespace

RecordBytes ToBytes(const QuoteStat& record) {
  RecordBytes bytes{};
  std::copy(record.qId.begin(), record.qId.end(), bytes.begin());
  PutInt16(&bytes[5], record.qDay);
  PutInt16(&bytes[7], record.qMon);
  PutInt16(&bytes[9], record.runOpt);
  return bytes;
}

QuoteStat FromBytes(const char* bytes, std::size_t count) {
  RecordBytes all = ToBytes(DefaultRecord());
  // Overlays the default, so 6 bytes give the stored qId and the low byte of qDay, the rest
  // staying default.
  std::copy(bytes, bytes + std::min(count, kRecordSize), all.begin());
  QuoteStat record{};
  std::copy(all.begin(), all.begin() + 5, record.qId.begin());
  record.qDay = GetInt16(&all[5]);
  record.qMon = GetInt16(&all[7]);
  record.runOpt = GetInt16(&all[9]);
  return record;
}

void AdvanceQuoteNumber(const QuoteNumber& from, QuoteNumber& to) {
  // Finds where the carry stops: @0199 gives k = 2, so '1' becomes '2' and zeros follow, making
  // 0200.
  int k = 4;
  while (k >= 1 && from[k] == '9') --k;
  if (k == 0) {
    std::copy_n("0001", 4, &to[1]);
    return;
  }
  std::copy(&from[1], &from[k], &to[1]);
  to[k] = from[k] >= '0' && from[k] <= '8' ? static_cast<char>(from[k] + 1) : from[k];
  std::fill(&to[k + 1], to.end(), '0');
}
