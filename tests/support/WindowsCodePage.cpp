// Built with the Windows programs for the tests alone: prints, as UTF-8, the character that
// the system's own conversion gives each byte from 0x80 to 0xFF of the code page named, in
// the order of the bytes, and U+FFFD for a byte it takes for no character. The tests compare
// it with what the programs' own tables show.
//
//   zk-codepage-windows N
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto page = static_cast<UINT>(std::atoi(argv[1]));
  _setmode(_fileno(stdout), _O_BINARY);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t wide = 0xFFFD;
    if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &in, 1, &wide, 1) != 1) wide = 0xFFFD;
    char out[8];
    const int size = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, out, sizeof out, nullptr, nullptr);
    if (size <= 0) return 1;
    std::fwrite(out, 1, static_cast<std::size_t>(size), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
