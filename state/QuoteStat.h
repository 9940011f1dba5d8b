// The state record that the generator, the editor and the viewer share through ZK-BBS.DAT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/QuoteNumber.h"

struct QuoteStat {
  QuoteNumber qId;
  int16_t qDay;    // day of the last change, day-encoded
  int16_t qMon;    // month of the last change
  int16_t runOpt;  // 1: new quote every run; anything else: once a day
};

constexpr std::size_t kRecordSize = 11;
using RecordBytes = std::array<char, kRecordSize>;

// Days 13 and 26 are stored as 256 and 512, so that the low byte of a stored day can never be
// CR or Ctrl-Z, which the text-mode translation would eat.
constexpr int16_t EncodeDay(int16_t day) {
  if (day == 13) return 256;
  if (day == 26) return 512;
  return day;
}

constexpr int16_t DecodeDay(int16_t stored) {
  if (stored == 256) return 13;
  if (stored == 512) return 26;
  return stored;
}

// The record used when there is no state file: quote @0000, last changed on 1 January.
constexpr QuoteStat DefaultRecord() {
  return QuoteStat{{'@', '0', '0', '0', '0'}, 1, 1, 0};
}

// The number that follows the one in positions 1 to 4 of `from`, into positions 1 to 4 of
// `to`: 9999 is followed by 0001, never by 0000. A character that is not a digit stays as it
// is in the place where the carry stops.
void AdvanceQuoteNumber(const QuoteNumber& from, QuoteNumber& to);

// The record as its 11 bytes: qId, then qDay, qMon and runOpt little-endian.
RecordBytes ToBytes(const QuoteStat& record);

// Builds a record from the first `count` bytes of `bytes`; bytes past `count` are taken from
// the default record, so a short state file still gives a defined record.
QuoteStat FromBytes(const char* bytes, std::size_t count);
