/*
 * Turns a finding of the library check into one line of output. WriteFinding starts the line with
 * the library's name and the line number, Describe appends the message for the finding's kind, and
 * the whole is then written out. The kind decides what the finding's other fields mean, so a case
 * here and the code that fills the finding have to agree on them. Messages that advise a
 * conversion share one helper for the command.
 */
#include "checker/Report.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "checker/CodePageText.h"
#include "library/EncodingGuess.h"
#include "library/Format.h"
#include "platform/Console.h"

namespace {

// The text ends at its first zero byte or, where there is none, at the end of the array, so a text
// that fills the array needs no terminator.
std::string_view TextOf(const Finding& finding) {
  return {finding.text.data(), strnlen(finding.text.data(), finding.text.size())};
}

// Bytes `from` to `from + count` of a finding's text, as far as it goes.
std::string_view TextOf(const Finding& finding, std::size_t from, std::size_t count) {
  const std::string_view text = TextOf(finding);
  // Clamped first, so that the subtraction below cannot wrap: a start past the end gives an empty
  // view. Of the three characters "@12", from 1 and count 4 give "12".
  from = std::min(from, text.size());
  return {text.data() + from, std::min(count, text.size() - from)};
}

// The MAKELST command that converts the library to the code page its callers see.
void WriteConversionCommand(Text& out, std::string_view encoding) {
  out << "MAKELST --from lst";
  if (!encoding.empty()) out << " --encoding " << encoding;
  if (ShownCodePage().number != DefaultCodePage().number)
    out << " --codepage " << ShownCodePage().number;
  out << " ZK-QUOTE.LST -o ZK-QUOTE.LST";
}

// One case for each kind of finding, its text: a table, long for that reason.
void Describe(Text& out, const Finding& f) {
  using enum FindingKind;
  // What this number means depends on the kind: an index for kEncoding, a line for kDuplicate, a
  // byte count for kCtrlZ, a character position for kEscape, a code point for kUtf8. It is
  // unsigned, so a case that subtracts from it relies on it being large enough.
  const std::uint64_t n = f.detail;
  switch (f.kind) {
    case kByteOrderMark:
      out << "the file starts with a UTF-8 byte-order mark, so its first line, ";
      out.Quoted(TextOf(f)) << ", is never taken as a header; save the library without one, or "
                               "let MAKELST --from lst remove it";
      break;
    case kUtf16:
      out << "the library is written in UTF-16 (what Notepad saves as \"Unicode\"), two bytes "
             "or more for each character, so the generator matches no header in it; ";
      WriteConversionCommand(out, "");
      out << " converts it to code page " << ShownCodePage().number;
      break;
    case kEncoding: {
      EncodingGuess guess;
      // The finding holds just an index into the guess's encodings, so a guess is started again,
      // for the shown code page, to get the encoding's label and name back.
      guess.Start(ShownCodePage());
      const ByteEncoding& encoding = guess.At(n);
      out << "the library reads as " << encoding.label << ", not as code page "
          << ShownCodePage().number << ": callers see ";
      WriteWordAs(out, guess.At(guess.Page()), TextOf(f));
      out << " for ";
      WriteWordAs(out, encoding, TextOf(f));
      out << "; ";
      // A DOS code page may be the board's own: then only the check was told the wrong one.
      const std::string_view name = encoding.name;
      // Skips the two letters of a name such as "CP850" to look up "850". The view is made from a
      // bare pointer and so runs to a zero byte, which the name must have. A page that is not
      // found, like a name without the prefix, gives null and drops the advice.
      if (const CodePage* dos =
              name.starts_with("CP") ? FindCodePage(std::string_view(name.data() + 2)) : nullptr;
          dos != nullptr)
        out << "if callers see code page " << dos->number << ", check it with CHECKLST --codepage "
            << dos->number << "; else ";
      WriteConversionCommand(out, encoding.name);
      out << " converts it";
      break;
    }
    case kNotFourDigits:
      out.Quoted(TextOf(f))
          << " is never taken as a header: characters 1 to 4 must be the quote's four-digit "
             "number";
      break;
    case kMissingFirstCharacter:
      out.Quoted(TextOf(f)) << " is never taken as a header: its first character is missing, so "
                               "characters 1 to 4 are ";
      // Characters count from 0, the place of the @. Without it the text "0012" has "012" from
      // character 1 on, and the advice puts the @ before its first four: "@0012".
      out.Quoted(TextOf(f, 1, 4)) << "; start it with \"@" << TextOf(f, 0, 4) << "\"";
      break;
    case kDuplicate:
      out << "quote ";
      out.Quote(f.quote) << " here is never shown: line " << n << " matches ";
      out.Quote(f.quote) << " first; MAKELST --from lst numbers the quotes anew";
      break;
    case kCtrlZ:
      out << "a Ctrl-Z ends the library here: the " << n << " bytes after it are never read";
      break;
    case kNoQuoteOne:
      out << "no line matches quote 0001: when the rotation starts over, the bulletins show an "
             "empty box";
      break;
    case kNeverReached:
      out << "quote ";
      out.Quote(f.quote) << " is never shown: no line matches ";
      // The detail is the last quote reached, and the gap is the number after it: with 41, no line
      // matches 42, and after 41 the rotation starts over.
      out.Quote(static_cast<int>(n) + 1) << ", so after ";
      out.Quote(static_cast<int>(n)) << " the rotation starts over at 0001; MAKELST --from lst "
                                        "numbers the quotes anew";
      break;
    case kZeroNeverShown:
      out << "quote 0000 is never shown: the rotation starts at 0001, and 9999 is followed by "
             "0001";
      break;
    case kTildeFirst:
      out << "this line starts with a tilde but is the first to match quote ";
      out.Quote(f.quote);
      if (n != 0) {
        out << ", so quote ";
        out.Quote(f.quote) << "'s bulletin shows the text after line " << n;
      } else {
        out << ", so quote ";
        out.Quote(f.quote) << "'s box is empty";
      }
      break;
    case kNoText:
      out << "quote ";
      out.Quote(f.quote) << " has no text: its box is empty";
      break;
    case kTooTall:
      out << "quote ";
      // The frame adds six lines, so 18 lines of text just fit a 24-line screen and 19 make 25,
      // the first count that does not.
      out.Quote(f.quote) << " has " << n << " lines of text: with the frame its bulletin is "
                         << n + 6 << " lines, more than a 24-line screen shows";
      break;
    case kUnterminated:
      out << "quote ";
      out.Quote(f.quote) << " has no ~ line after its text: it runs to the end of the library; "
                            "add the ~ line, or let MAKELST --from lst add it";
      break;
    case kTextTakenAsHeader:
      out << "this line of quote ";
      out.Quote(f.quote) << "'s text is the first to match quote ";
      out.Quote(f.other) << ", so quote ";
      out.Quote(f.other) << "'s bulletin shows the lines after it; start the line differently";
      break;
    case kNoTerminatorBeforeHeader:
      out << "no ~ line before ";
      out.Quoted(TextOf(f, 0, 5)) << ", so quote ";
      out.Quote(f.quote) << "'s bulletin shows this line and the text after it too; add the ~ "
                            "line before it, or let MAKELST --from lst add it";
      break;
    case kWide:
      // The difference is unsigned and would wrap to a huge number for a line that fits, so the
      // detail must exceed kBoxWidth. One character over gives the singular "column".
      out << "line is " << n << " characters long, " << n - kBoxWidth
          << " more than the box holds: the right border moves " << n - kBoxWidth
          << (n - kBoxWidth == 1 ? " column out" : " columns out");
      break;
    case kLong:
      // A header line is told apart first, whatever its length. Of the rest, one longer than a
      // piece that makes a single box line loses its tail, one of exactly kPieceSize brings an
      // empty box line with it, and what remains is split over several.
      if (f.header) {
        out << "header line is " << n << " characters long: the characters after the " << kPieceSize
            << "th show as the first line of quote ";
        out.Quote(f.quote) << "'s text";
      } else if (f.extra == 1 && n > kPieceSize) {
        out << "line is " << n << " characters long: only its first " << kPieceSize
            << " show, as a box line that moves the right border " << kPieceSize - kBoxWidth
            << " columns out";
      } else if (n == kPieceSize) {
        out << "line is " << n << " characters long: it moves the right border "
            << kPieceSize - kBoxWidth << " columns out and is followed by an empty box line";
      } else {
        out << "line is " << n << " characters long: it shows as " << f.extra
            << " box lines, split after character " << kPieceSize << " (";
        out.Quoted(TextOf(f)) << "), and a full box line moves the right border "
                              << kPieceSize - kBoxWidth << " columns out";
      }
      break;
    case kTildeInLongLine:
      out << "the part of this line from character " << n << " on starts with a tilde, so quote ";
      out.Quote(f.quote) << "'s text ends there";
      break;
    case kTab:
      out << "line holds a TAB, which the box counts as one column: where the screen has tab "
             "stops, the right border stands out of line";
      break;
    case kNul:
      out << "line holds a NUL byte: only the characters before it are shown";
      break;
    case kControl: {
      // High digit first: 0x07 gives '0' and '7'. The array has no zero byte at its end, so the
      // view below is given its length.
      const char hex[] = {kHexDigits[n >> 4 & 15], kHexDigits[n & 15]};
      out << "line holds the control byte 0x" << std::string_view(hex, 2)
          << ", which callers' terminals do not show as a character";
      break;
    }
    case kEscape:
      out << "line holds an escape sequence at character " << n
          << ": QUOTE.ANS's right border moves in by its length and the colours after it "
             "change, and QUOTE.TXT shows it as it is to callers without ANSI; MAKELST removes "
             "escape sequences";
      break;
    case kQuestionMarks:
      out << "line is mostly question marks (" << n << " of its " << f.extra
          << " words are question marks alone): what a conversion leaves of letters that code page "
          << ShownCodePage().number
          << " lacks; make the quote again from its source text (MAKELST leaves out such "
             "quotes and counts what it writes as ?)";
      break;
    case kUtf8: {
      char code[8];
      // A Unicode code point has at most six hexadecimal digits (10FFFF), so eight places hold it
      // and only the end pointer is needed. to_chars writes small letters, hence the step to
      // capitals.
      char* const end = std::to_chars(code, code + sizeof code, n, 16).ptr;
      std::transform(code, end, code, [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
      out << "line holds the UTF-8 character U+";
      // Pads to the four digits that the U+ form has at least: E9 becomes 00E9, while 1F600 stays
      // as it is.
      for (std::ptrdiff_t pad = end - code; pad < 4; ++pad) out << "0";
      out << std::string_view(code, static_cast<std::size_t>(end - code)) << " \"" << TextOf(f)
          << "\"";
      if (f.extra > 1) out << " and " << f.extra - 1 << " more";
      const int page = ShownCodePage().number;
      if (f.loses) {  // the conversion would lose text: no command is named
        out << ": read as UTF-8, the library has characters that code page " << page
            << " lacks, which converting it from UTF-8 would write as ?: either its bytes are "
               "code page "
            << page
            << " characters that happen to read as UTF-8 together (box-drawing characters often "
               "do), and a blank between such characters mends it, or its text is in a script "
               "that code page "
            << page << " lacks, and CHECKLST --codepage names the board's own";
        break;
      }
      // The text is that one character's bytes, so its size is the number of columns the box
      // counts for it: two for U+00E9, which takes two bytes in UTF-8.
      out << ": code page " << page << " terminals show other characters for its "
          << TextOf(f).size() << " bytes, and the box counts bytes, not columns; ";
      WriteConversionCommand(out, "UTF-8");
      out << " converts it";
      break;
    }
    // Prints nothing. With this case and no default, a compiler can warn about a kind that was
    // added without a message.
    case kCount:
      break;
  }
}

}  // namespace

void WriteFinding(const Finding& finding) {
  Text line;
  line << "ZK-QUOTE.LST:" << finding.line << ": warning: ";
  Describe(line, finding);
  WriteToOutput(line.View());
  WriteToOutput("\n");
}
