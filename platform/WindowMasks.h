// The bit masks of several windows of 64 bytes in one call, made with the widest vectors the
// processor has: for scans that look at most windows only through their masks.
#pragma once

#include <cstddef>
#include <cstdint>

struct WindowMasks {
  std::uint64_t lfs = 0;
  std::uint64_t crs = 0;
  std::uint64_t marks = 0;     // the bytes from `first` to `last` of MakeWindowMasks()
  std::uint64_t lineEnds = 0;  // how many LFs
};

// How many windows one call makes at most.
constexpr std::size_t kMaskedWindows = 16;

// The masks of the `windows` (at most kMaskedWindows) windows at `bytes`, all of whose bytes
// must be readable: bit k of a mask stands for byte k of its window. `marks` are the bytes
// from `first` to `last`, both included, as unsigned values.
void MakeWindowMasks(const char* bytes, std::size_t windows, unsigned char first,
                     unsigned char last, WindowMasks* masks);

// Each of the ways the masks are made that this processor can run, the one MakeWindowMasks()
// takes among them: for tests that hold them against each other.
struct WindowMaskMaker {
  const char* name;
  void (*make)(const char* bytes, std::size_t windows, unsigned char first, unsigned char last,
               WindowMasks* masks);
};
std::size_t WindowMaskMakerCount();
const WindowMaskMaker& WindowMaskMakerAt(std::size_t k);
