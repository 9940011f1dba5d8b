// A Windows program that holds a file open as another program on the machine would, such as a
// BBS showing a bulletin, while the test runs the programs under test beside it:
//
//   zk-hold FILE SHARING READY RELEASE
//
// opens FILE for reading with the sharing SHARING ("rwd": read, write and delete, as the
// programs' own readers; "rw": no delete; "r": reading alone), creates the file READY and, until
// the file RELEASE exists, reads FILE from its start again and again through the handle it holds
// all along. Then it writes "shortest N" (the fewest bytes any of those reads found) and a line end
// to standard output, and what the last read found. Ends with 1 when FILE cannot be opened, 2 on no
// RELEASE within a minute.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) return 3;
  DWORD share = FILE_SHARE_READ;
  if (std::strchr(argv[2], 'w') != nullptr) share |= FILE_SHARE_WRITE;
  if (std::strchr(argv[2], 'd') != nullptr) share |= FILE_SHARE_DELETE;
  const HANDLE held = CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  const HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  static char buffer[1 << 16];
  DWORD last = 0;
  DWORD shortest = sizeof buffer;
  const ULONGLONG start = GetTickCount64();
  while (GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() - start > 60000) return 2;
    SetFilePointer(held, 0, nullptr, FILE_BEGIN);
    if (!ReadFile(held, buffer, sizeof buffer, &last, nullptr)) last = 0;
    if (last < shortest) shortest = last;
  }
  char line[32];
  const int length = wsprintfA(line, "shortest %lu\r\n", shortest);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD put = 0;
  WriteFile(out, line, static_cast<DWORD>(length), &put, nullptr);
  WriteFile(out, buffer, last, &put, nullptr);
  CloseHandle(held);
  return 0;
}
