// The search that the reader's skip over lines is made of: where a byte stands that is
// followed by one of two others, looked for a block at a time.
#pragma once

// The first place in [from, end - 1) whose byte is `first` and whose next byte is `second` or
// `orSecond`; nullptr where there is none. Only bytes in [from, end) are read.
const char* FindPair(const char* from, const char* end, char first, char second, char orSecond);
