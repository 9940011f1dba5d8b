// What CHECKLST prints: one line a finding, in the form that editors which read compiler
// output jump from, and the summary.
#pragma once

#include "checker/LibraryCheck.h"
#include "library/Text.h"

// "ZK-QUOTE.LST:LINE: warning: ..." for one finding.
void WriteFinding(const Finding& finding);
