/*
 * Guesses which single-byte encoding a text was saved in, by reading its words with bytes beyond
 * ASCII in a list of candidates and scoring how natural they look. Start must run first, as it
 * fills the candidates, their class tables and the index of the library's own page. Feed then
 * takes the text in pieces, gathers words across them and passes each finished one to EndWord,
 * which adds its Score to the sum of each candidate. Best, Second and Plain compare those sums
 * with that of the library's page, which is the one to beat.
 */
#include "library/EncodingGuess.h"

#include <algorithm>
#include <cstring>

#include "library/Utf8.h"
#include "platform/ByteMasks.h"

namespace {

// The encodings of Windows and of ISO that text saved on another system is most often in, in
// the order one is named before another that reads the text as well. Windows names its own
// first.
constexpr ByteEncoding kEncodings[] = {
    {"CP1252",
     "windows-1252",
     {0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, 0x00A0,
      0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
      0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6,
      0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1,
      0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC,
      0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
      0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2,
      0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,
      0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8,
      0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF}},
    {"ISO-8859-1",
     "ISO-8859-1",
     {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x00A0,
      0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
      0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6,
      0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1,
      0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC,
      0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
      0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2,
      0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,
      0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8,
      0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF}},
    {"ISO-8859-2",
     "ISO-8859-2",
     {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x00A0,
      0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
      0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B,
      0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1,
      0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
      0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
      0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
      0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
      0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
      0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9}},
    {"CP1250",
     "windows-1250",
     {0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160,
      0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0,
      0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB,
      0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6,
      0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1,
      0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
      0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
      0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
      0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
      0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
      0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9}},
    {"CP1251",
     "windows-1251",
     {0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
      0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
      0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
      0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
      0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411,
      0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
      0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
      0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432,
      0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
      0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448,
      0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F}},
};
static_assert(std::size(kEncodings) == 5);

// Start pairs these with its names and labels by position, so the three lists must change
// together. The order also settles ties, since Best keeps the earlier of two equal candidates.
constexpr int kDosPages[] = {437, 850, 852, 866, 855, 737, 869, 775, 857, 860, 861, 862, 863, 865};

// The kind and the script decide what a character costs or earns in Score. Here kNone is a byte
// that stands for no character, and kUncased a letter of a script without capitals.
enum class Kind : std::uint8_t { kNone, kLower, kUpper, kUncased, kQuote, kSymbol, kOther };
enum class Script : std::uint8_t { kNone, kLatin, kGreek, kCyrillic, kHebrew };

// The default value stands for the space beyond a word's edge in Score, where it counts as no
// letter. Classify leaves sign false; it comes from the packed class, because it depends on the
// whole encoding and not on the character.
struct Character {
  Kind kind = Kind::kNone;
  Script script = Script::kNone;
  bool sign = false;
};

// Sorts a character by ranges of code points, so the order of the tests matters: the early ones
// take out what a later, wider range would claim.
Character Classify(std::uint32_t c) {
  const auto cased = [](bool upper, Script script) {
    return Character{upper ? Kind::kUpper : Kind::kLower, script};
  };
  if (c < 0x80) {
    if (c >= 'A' && c <= 'Z') return cased(true, Script::kLatin);
    if (c >= 'a' && c <= 'z') return cased(false, Script::kLatin);
    return {Kind::kOther, Script::kNone};
  }
  // CharacterIn gives U+FFFD for a byte without a character. It must be caught before the test for
  // symbols, which takes whatever is left from U+2190 up.
  if (c == 0 || c == 0xFFFD) return {};
  // The multiplication and division signs sit among these letters and are left out. Capitals end
  // at U+00DE; the sharp s at U+00DF is a small letter.
  if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) return cased(c < 0xDF, Script::kLatin);
  if (c >= 0x100 && c <= 0x17F) {
    const bool odd = (c & 1) != 0;
    // Capitals are mostly the even code points here, as U+0160 is, but in two stretches they are
    // the odd ones, as U+0141 is. U+0138 is even and yet a small letter, so the next line excludes
    // it.
    const bool upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) ? odd : !odd;
    return cased(upper && c != 0x138 && c != 0x149 && c != 0x17F, Script::kLatin);
  }
  // Small letters start at U+03AC, apart from U+0390, which stands before the capitals.
  if (c >= 0x386 && c <= 0x3CE) return cased(c <= 0x3AB && c != 0x390, Script::kGreek);
  if (c >= 0x400 && c <= 0x45F) return cased(c < 0x430, Script::kCyrillic);
  if (c >= 0x490 && c <= 0x4FF) return cased((c & 1) == 0, Script::kCyrillic);
  if (c >= 0x5D0 && c <= 0x5EA) return {Kind::kUncased, Script::kHebrew};
  const bool quote = (c >= 0x2013 && c <= 0x2014) || (c >= 0x2018 && c <= 0x201E) || c == 0x2026 ||
                     c == 0x2039 || c == 0x203A || c == 0xAB || c == 0xBB || c == 0xA1 || c == 0xBF;
  if (quote) return {Kind::kQuote, Script::kNone};
  if (c >= 0x2190) return {Kind::kSymbol, Script::kNone};  // arrows, math, box drawing
  return {Kind::kOther, Script::kNone};
}

// False for the default Character, so a word's edge never counts as a neighbouring letter.
bool IsLetter(const Character& c) {
  return c.kind == Kind::kLower || c.kind == Kind::kUpper || c.kind == Kind::kUncased;
}

std::uint32_t CharacterIn(const ByteEncoding& encoding, unsigned char byte) {
  if (byte < 0x80) return byte;
  const std::uint16_t c = encoding.high[byte - 0x80u];
  return c != 0 ? c : 0xFFFD;
}

// A byte's class packed in one byte: its kind, its script, whether it is the apostrophe, and
// whether it is a letter that reads well in no word.
constexpr unsigned kScriptShift = 3;
// Bits 0 to 2 hold the kind and bits 3 to 5 the script, which leaves these two on top. A small
// Cyrillic letter is 1 + 3 * 8 = 0x19; a small Greek one in an encoding without the Greek alphabet
// is 1 + 2 * 8 + 0x80 = 0x91.
constexpr std::uint8_t kApostrophe = 0x40;
constexpr std::uint8_t kSign = 0x80;
// Only the last enumerators are tested, so a new one belongs before them or the test must name it;
// a value of 8 would spill into the neighbouring bits.
static_assert(static_cast<unsigned>(Kind::kOther) < 8 &&
              static_cast<unsigned>(Script::kHebrew) < 8);

// Code page 437 and its kin hold a few Greek letters among their signs for mathematics: there
// they are letters of another script beside the Latin ones, but no word of theirs reads well.
// Only an encoding that has the Greek alphabet writes Greek words.
bool WritesGreek(const ByteEncoding& encoding) {
  // Only small letters are counted, so a few capitals used as signs do not help an encoding reach
  // the limit.
  constexpr int kAlphabet = 24;
  int letters = 0;
  for (const std::uint16_t c : encoding.high)
    letters += Classify(c).script == Script::kGreek && Classify(c).kind == Kind::kLower;
  return letters >= kAlphabet;
}

// The flag `greek` is passed in because finding it takes a walk over the whole table, which Start
// does once for an encoding and not for each of its 256 bytes.
std::uint8_t ClassOf(const ByteEncoding& encoding, unsigned char byte, bool greek) {
  const std::uint32_t c = CharacterIn(encoding, byte);
  const Character character = Classify(c);
  const bool sign = character.script == Script::kGreek && !greek;
  return static_cast<std::uint8_t>(static_cast<unsigned>(character.kind) |
                                   static_cast<unsigned>(character.script) << kScriptShift |
                                   (c == 0x2019 ? kApostrophe : 0u) | (sign ? kSign : 0u));
}

// The apostrophe bit is not carried over; Score reads it from the packed class itself.
Character Unpack(std::uint8_t packed) {
  return {static_cast<Kind>(packed & 7u), static_cast<Script>(packed >> kScriptShift & 7u),
          (packed & kSign) != 0};
}

// These bytes mean the same in each candidate, so words can be split before the encoding is known.
// A no-break space has no such fixed byte and stays inside the word.
bool IsBlank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

// Sets all sums, samples and the open word back as well, so one object can judge several texts in
// turn. The order of adding matters: where two candidates score the same, the earlier one is
// named.
void EncodingGuess::Start(const CodePage& page) {
  count_ = 0;
  const auto add = [&](const ByteEncoding& encoding) { candidates_[count_++] = encoding; };
#if defined(_WIN32)
  add(kEncodings[0]);  // windows-1252, the system's own
  add(kEncodings[1]);
#else
  add(kEncodings[1]);  // ISO-8859-1
  add(kEncodings[0]);
#endif
  for (std::size_t k = 2; k < std::size(kEncodings); ++k) add(kEncodings[k]);
  // The DOS code pages, the library's own first: it is kept where nothing reads better.
  static constexpr const char* kNames[] = {"CP437", "CP850", "CP852", "CP866", "CP855",
                                           "CP737", "CP869", "CP775", "CP857", "CP860",
                                           "CP861", "CP862", "CP863", "CP865"};
  static constexpr const char* kLabels[] = {
      "code page 437", "code page 850", "code page 852", "code page 866", "code page 855",
      "code page 737", "code page 869", "code page 775", "code page 857", "code page 860",
      "code page 861", "code page 862", "code page 863", "code page 865"};
  for (std::size_t k = 0; k < std::size(kDosPages); ++k) {
    const CodePage* dos = FindCodePage(kDosPages[k]);
    // A page that is not available is skipped, while k still moves on, so names and labels stay
    // with their pages.
    if (dos == nullptr) continue;
    // Taken before add raises count_, so this is the index the page is about to get.
    if (dos->number == page.number) page_ = count_;
    add({kNames[k], kLabels[k], dos->high});
  }
  for (std::size_t k = 0; k < count_; ++k) {
    const bool greek = WritesGreek(candidates_[k]);
    // With the classes worked out beforehand, Score needs only a table lookup for each byte of a
    // word.
    for (unsigned byte = 0; byte < 256; ++byte)
      classes_[k][byte] = ClassOf(candidates_[k], static_cast<unsigned char>(byte), greek);
  }
  scores_.fill(0);
  wins_.fill(0);
  highWords_ = 0;
  wordSizes_.fill(0);
  wordLines_.fill(0);
  wordSize_ = 0;
  wordHigh_ = false;
  line_ = 1;
}

// Words of ASCII alone count for nothing: a run of them only moves the line on and leaves
// the start of the last word, which a byte beyond ASCII may yet join.
std::size_t EncodingGuess::PassAscii(const char* bytes, std::size_t from, std::size_t size) {
  // Stops at the next byte beyond ASCII or at the end of the piece. For "the caf" followed by the
  // byte 0xE9, it returns the position of that byte and leaves "caf" in word_.
  const std::size_t end =
      Utf8Test::AsciiEnd(reinterpret_cast<const unsigned char*>(bytes), from, size);
  line_ += byte_masks::CountEqual(bytes + from, end - from, '\n');
  std::size_t start = end;
  while (start > from && !IsBlank(static_cast<unsigned char>(bytes[start - 1]))) --start;
  // A blank within this run ends the word kept from an earlier piece. Without one the whole run
  // continues that word and is appended to it.
  if (start > from) wordSize_ = 0;
  const std::size_t taken = std::min(end - start, kWordSize - wordSize_);
  std::memcpy(word_.data() + wordSize_, bytes + start, taken);
  wordSize_ += taken;
  return end;
}

// The end of a piece ends no word: what is gathered stays for the next call, so the text may be
// cut anywhere. A last word without a blank after it is therefore still open on return.
void EncodingGuess::Feed(const char* bytes, std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) {
    // Runs can be skipped only while the word is plain. Once it has a byte beyond ASCII, its
    // remaining bytes are needed one by one up to the blank, since they are neighbours that Score
    // looks at.
    if (!wordHigh_) {
      k = PassAscii(bytes, k, size);
      if (k == size) break;
    }
    const auto byte = static_cast<unsigned char>(bytes[k]);
    if (IsBlank(byte)) {
      EndWord();
      // The line moves on after EndWord, so a word is recorded with the line it stands on.
      line_ += byte == '\n';
      continue;
    }
    // Bytes past kWordSize are dropped but still mark the word. If the first one beyond ASCII
    // comes that late, the word counts in highWords_ and scores 0 everywhere.
    if (wordSize_ < kWordSize) word_[wordSize_++] = static_cast<char>(byte);
    wordHigh_ = wordHigh_ || byte >= 0x80;
  }
}

// A word with bytes beyond ASCII counts for each encoding by how well it reads in it.
void EncodingGuess::EndWord() {
  if (wordHigh_) {
    ++highWords_;
    // Worked out first because each candidate is compared with it, whatever its place in the list.
    const int own = Score(page_);
    for (std::size_t k = 0; k < count_; ++k) {
      const int score = k == page_ ? own : Score(k);
      scores_[k] += score;
      // A win needs a word that reads well here and badly in the library's page; being merely less
      // bad is not enough.
      wins_[k] += score > 0 && own < 0;
      // Keeps the first word that reads better here than in the library's page, with its line, as
      // a sample. A size of 0 means that there is none yet, so later words do not replace it.
      if (score > own && wordSizes_[k] == 0) {
        std::copy(word_.begin(), word_.begin() + static_cast<std::ptrdiff_t>(wordSize_),
                  words_[k].begin());
        wordSizes_[k] = wordSize_;
        wordLines_[k] = line_;
      }
    }
  }
  wordSize_ = 0;
  wordHigh_ = false;
}

// Letters of one script beside each other, in the case a word has them in, read well; quotes
// and dashes at a word's edge too. A letter of another script or case inside a word, a symbol
// among letters, and a byte that stands for nothing read badly.
int EncodingGuess::Score(std::size_t candidate) const {
  // Take "caf" and the byte 0xE9. In windows-1252 that is a small Latin letter after another,
  // which gives 1. In windows-1251 it is a small Cyrillic letter beside a Latin one, which gives 1
  // - 4 = -3.
  const std::array<std::uint8_t, 256>& classes = classes_[candidate];
  // One empty place on each side lets the loop look at both neighbours without testing for the
  // edges.
  std::array<Character, kWordSize + 2> chars{};
  for (std::size_t k = 0; k < wordSize_; ++k)
    chars[k + 1] = Unpack(classes[static_cast<unsigned char>(word_[k])]);
  int score = 0;
  for (std::size_t k = 1; k <= wordSize_; ++k) {
    const auto byte = static_cast<unsigned char>(word_[k - 1]);
    // ASCII reads the same in each candidate, so it matters only as a neighbour.
    if (byte < 0x80) continue;
    const Character& c = chars[k];
    const Character& before = chars[k - 1];
    const Character& after = chars[k + 1];
    switch (c.kind) {
      case Kind::kNone:
        score -= 10;
        break;
      case Kind::kLower:
      case Kind::kUpper:
      case Kind::kUncased:
        score += c.sign ? 0 : 1;
        for (const Character* next : {&before, &after})
          if (IsLetter(*next) && next->script != c.script) score -= 4;
        // A capital before small letters or among capitals is ordinary; only one right after a
        // small letter costs.
        if (c.kind == Kind::kUpper && before.kind == Kind::kLower) score -= 3;
        // Latin letters with accents stand among plain ones: a run of them is another script.
        if (c.script == Script::kLatin && k > 1 && k < wordSize_ &&
            static_cast<unsigned char>(word_[k - 2]) >= 0x80 &&
            static_cast<unsigned char>(word_[k]) >= 0x80 && before.script == Script::kLatin &&
            after.script == Script::kLatin)
          score -= 1;
        break;
      // At an edge at least one neighbour is no letter, which earns 1. Inside a word a quote or
      // dash costs 2, while U+2019 still earns 1.
      case Kind::kQuote:
        // Between letters, only an apostrophe.
        score +=
            !IsLetter(before) || !IsLetter(after) || (classes[byte] & kApostrophe) != 0 ? 1 : -2;
        break;
      // The cost is taken once even with letters on both sides. Symbols among themselves cost
      // nothing, so a drawn frame does not count against a page.
      case Kind::kSymbol:
        if (IsLetter(before) || IsLetter(after)) score -= 3;
        break;
      // A sign after a digit or at a word's edge is neutral; one enclosed by letters is not.
      case Kind::kOther:
        if (IsLetter(before) && IsLetter(after)) score -= 2;
        break;
    }
  }
  return score;
}

// Must beat the library's page outright, so on equal sums that page is kept and the result is
// kNone. Among equals the earliest candidate stays.
std::size_t EncodingGuess::Best() const {
  std::size_t best = kNone;
  for (std::size_t k = 0; k < count_; ++k)
    if (scores_[k] > scores_[page_] && (best == kNone || scores_[k] > scores_[best])) best = k;
  return best;
}

// May have the same sum as Best, as when two encodings share all the bytes a text uses. If Best
// finds none, no candidate passes the same test here either.
std::size_t EncodingGuess::Second() const {
  const std::size_t best = Best();
  std::size_t second = kNone;
  for (std::size_t k = 0; k < count_; ++k)
    if (k != best && scores_[k] > scores_[page_] &&
        (second == kNone || scores_[k] > scores_[second]))
      second = k;
  return second;
}

// Asks for more than a higher sum: at least three wins, and wins in at least half of the words
// with bytes beyond ASCII. Of 10 such words 5 wins are enough and 4 are not; 2 of 2 are too few.
std::size_t EncodingGuess::Plain() const {
  const std::size_t best = Best();
  // The test for kNone must come first, as it is no index into wins_.
  if (best == kNone || wins_[best] < 3 || wins_[best] * 2 < highWords_) return kNone;
  return best;
}

// Takes an index as Best, Second and Plain give it, so kNone has to be ruled out before the call.
const ByteEncoding& EncodingGuess::At(std::size_t k) const {
  return candidates_[k];
}

// Needs room for three bytes in `out` for each byte of text, since the tables hold 16-bit
// characters. Nothing here checks that room, and no NUL is added.
std::size_t EncodingToUtf8(const ByteEncoding& encoding, std::string_view text, char* out) {
  std::size_t made = 0;
  for (const char c : text)
    made += PutUtf8(out + made, CharacterIn(encoding, static_cast<unsigned char>(c)));
  return made;
}

void WriteWordAs(Text& out, const ByteEncoding& encoding, std::string_view word) {
  char utf8[3 * EncodingGuess::kWordSize];
  // Cutting the word to kWordSize is what keeps the result within the buffer, whatever length the
  // caller passes.
  const std::size_t size = EncodingToUtf8(
      encoding, {word.data(), std::min(word.size(), EncodingGuess::kWordSize)}, utf8);
  out << "\"" << std::string_view(utf8, size) << "\"";
}
