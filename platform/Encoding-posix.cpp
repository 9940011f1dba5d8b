#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/Encoding.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// iconv's converter for `encoding`; a code page's bare number, such as 1252, as Windows takes
// it, is its CP name.
iconv_t OpenConverter(const char* encoding) {
  const iconv_t converter = iconv_open("UTF-8", encoding);
  const std::size_t digits = std::strspn(encoding, "0123456789");
  if (converter != kNoConverter || digits == 0 || digits > 5 || encoding[digits] != '\0')
    return converter;
  char name[8] = "CP";
  std::memcpy(name + 2, encoding, digits + 1);
  return iconv_open("UTF-8", name);
}

}  // namespace

bool KnowsEncoding(const char* encoding) {
  const iconv_t converter = OpenConverter(encoding);
  if (converter == kNoConverter) return false;
  iconv_close(converter);
  return true;
}

Converted ConvertToUtf8(FileHandle from, FileHandle to, const char* encoding) {
  const iconv_t converter = OpenConverter(encoding);
  if (converter == kNoConverter) return Converted::kUnknownEncoding;
  std::array<char, 64 * 1024> in;
  std::array<char, 4 * 64 * 1024> out;
  std::size_t carried = 0;  // the start of a character that the last read cut off
  bool done = true;
  for (long got;
       done && (got = ReadFromFile(from, in.data() + carried, in.size() - carried)) != 0;) {
    if (got < 0) {
      done = false;
      break;
    }
    char* next = in.data();
    std::size_t left = carried + static_cast<std::size_t>(got);
    char* put = out.data();
    std::size_t room = out.size();
    while (left > 0) {
      if (iconv(converter, &next, &left, &put, &room) != static_cast<std::size_t>(-1)) continue;
      if (errno == EINVAL) break;  // cut off: finished with the next read
      if (errno == E2BIG) {
        done = WriteToFile(to, out.data(), out.size() - room);
        put = out.data();
        room = out.size();
        if (!done) break;
        continue;
      }
      ++next;  // no character of the encoding
      --left;
      if (room < 3) break;
      std::memcpy(put, "\xEF\xBF\xBD", 3);
      put += 3;
      room -= 3;
    }
    done = done && WriteToFile(to, out.data(), out.size() - room);
    carried = left;
    std::memmove(in.data(), next, carried);
  }
  if (done && carried > 0) done = WriteToFile(to, "\xEF\xBF\xBD", 3);
  iconv_close(converter);
  return done ? Converted::kDone : Converted::kFailed;
}
