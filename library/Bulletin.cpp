/*
 * Frames a quote for two bulletins, one plain and one with ANSI colours, so that both get the same
 * lines. The lookup hands what it finds to a small sink object, whose Text boxes a line for both
 * writers at once. CopyQuote leaves headers and footers to its caller, while WriteBulletinsOf
 * writes the headers on a match and the footers after a successful lookup.
 */
#include "library/Bulletin.h"

#include <algorithm>
#include <string_view>

#include "library/Lookup.h"

namespace {

constexpr std::string_view kAnsBorder = "\x1b[1;34;40m";

}  // namespace

void WriteTxtHeader(TextWriter& txt) {
  // The title fills the same 69 columns between its corners as the row below and the footer, so a
  // longer name or version needs fewer equals signs.
  txt.Write("\n\n    +========Zephyrkind (ZK-BBS)=====Version 2.00=====By Orvandale========+");
  txt.Write("\n    |");
  txt.PutRepeated(' ', 69);
  txt.Write("|\n");
}

void WriteTxtFooter(TextWriter& txt) {
  txt.Write("    +");
  txt.PutRepeated('=', 69);
  txt.Write("+");
  txt.Write("\n\n");
}

void WriteAnsHeader(TextWriter& ans) {
  ans.Write("\n\n    \x1b[0;1;34m\xC9");
  ans.Write("\x1b[0;31;47m        Zephyrkind (ZK-BBS)");
  ans.Write("     Version 2.00");
  ans.Write("     By Orvandale        ");
  ans.Write(kAnsBorder);
  ans.Write("\xBB");
  ans.Write("\n    \xCC");
  ans.PutRepeated('\xCD', 69);
  ans.Write("\xB9\n");
}

void WriteAnsFooter(TextWriter& ans) {
  ans.Write("    ");
  ans.Write(kAnsBorder);
  ans.Write("\xC8");
  ans.PutRepeated('\xCD', 69);
  ans.Write("\xBC");
  ans.Write("\x1b[0m\x1b[255D\n\n");
}

// The fill stops at column qLen, so a line of more than 67 bytes pushes the right border out.
void WriteBoxedLine(TextWriter& txt, TextWriter& ans, const char* line) {
  const std::string_view text(line);
  const int end = static_cast<int>(text.size()) + 8;
  // Without the test, an overlong line would turn a negative difference into a huge unsigned
  // count.
  const std::size_t fill = end < qLen ? static_cast<std::size_t>(qLen - end) : 0;
  txt.Write("    |  ");
  txt.Write(text);
  txt.PutRepeated(' ', fill);
  txt.Write("|\n");
  ans.Write("    ");
  ans.Write(kAnsBorder);
  // Only the foreground changes here; the bold and the black background of kAnsBorder stay on for
  // the text.
  ans.Write("\xBA  \x1b[33m");
  ans.Write(text);
  ans.PutRepeated(' ', fill);
  ans.Write("\x1b[34m\xBA\n");
}

namespace {

// The quote's lines into both bulletins, whose headers are written already.
struct Boxes {
  static constexpr bool kLineNumbers = false;
  TextWriter& txt;
  TextWriter& ans;
  void Matched(std::uint64_t, bool) {}
  void Text(const char* line) { WriteBoxedLine(txt, ans, line); }
};

// The same, the headers once the quote is known to be there.
struct Bulletins {
  static constexpr bool kLineNumbers = false;
  TextWriter& txt;
  TextWriter& ans;
  bool started = false;
  void Matched(std::uint64_t, bool) {
    // A further match must not put a second pair of headers into the bulletins.
    if (started) return;
    WriteTxtHeader(txt);
    WriteAnsHeader(ans);
    started = true;
  }
  void Text(const char* line) { WriteBoxedLine(txt, ans, line); }
};

}  // namespace

bool CopyQuote(TextReader& library, const QuoteNumber& qId, TextWriter& txt, TextWriter& ans) {
  Boxes boxes{txt, ans};
  return LookUp(library, qId, boxes);
}

bool WriteBulletinsOf(TextReader& library, const QuoteNumber& qId, TextWriter& txt,
                      TextWriter& ans) {
  Bulletins bulletins{txt, ans};
  if (!LookUp(library, qId, bulletins)) return false;
  WriteTxtFooter(txt);
  WriteAnsFooter(ans);
  return true;
}
