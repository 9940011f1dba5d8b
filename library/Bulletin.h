// The two bulletins, QUOTE.TXT and QUOTE.ANS, and the lookup that fills them from the quote
// library.
#pragma once

#include "library/Format.h"
#include "platform/TextFile.h"

void WriteTxtHeader(TextWriter& txt);
void WriteTxtFooter(TextWriter& txt);
void WriteAnsHeader(TextWriter& ans);
void WriteAnsFooter(TextWriter& ans);

// One quote line, up to its first NUL byte, boxed in both bulletins.
void WriteBoxedLine(TextWriter& txt, TextWriter& ans, const char* line);

// One pass over the library: the first line whose characters 1 to 4 match is taken as the
// header, and the lines after it, up to a line that starts with a tilde or the end of the
// library, go into both bulletins. True when any line matched.
bool CopyQuote(TextReader& library, const QuoteNumber& qId, TextWriter& txt, TextWriter& ans);

// Both whole bulletins of `qId`, headers and footers too, as a run that finds it writes them;
// nothing when no line matches, which the result tells.
bool WriteBulletinsOf(TextReader& library, const QuoteNumber& qId, TextWriter& txt,
                      TextWriter& ans);
