// Where some bytes may begin in a block of text-mode data, CRs still in it: the search the
// reader's skip over lines is made of, a block at a time.
#pragma once

#include <cstddef>
#include <string_view>

// The first place in [from, end) where `bytes` (at least two, none a CR or an LF) may begin
// once CRs are dropped, all of them stand there or as many as come before a CR that no LF
// follows, or that holds a Ctrl-Z, whichever comes first: one look at a block that has not
// been searched for the end of the data yet. Bytes cut off by `end` make no candidate.
// nullptr where there is neither; only bytes in [from, end) are read.
const char* FindCandidateOrCtrlZ(const char* from, const char* end, std::string_view bytes);

// Each of the ways the search is made that this processor can run, the one
// FindCandidateOrCtrlZ()
// takes among them: for tests that hold them against each other.
struct CandidateFinder {
  const char* name;
  const char* (*find)(const char* from, const char* end, std::string_view bytes);
};
std::size_t CandidateFinderCount();
const CandidateFinder& CandidateFinderAt(std::size_t k);
