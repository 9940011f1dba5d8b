/*
 * Supplies the console layer with the Windows standard handles, the process exit and the writing
 * of UTF-8 text. Pure ASCII goes out as plain bytes; other text is turned into UTF-16 first, then
 * shown by a console window or converted again for a file or a pipe.
 */
#include <windows.h>

#include <algorithm>
#include <array>

#include "platform/Console.h"
#include "platform/ConsoleSystem.h"

const std::string_view kConsoleLineEnd = "\r\n";

FileHandle StandardInput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE));
}

FileHandle StandardOutput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
}

FileHandle StandardError() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_ERROR_HANDLE));
}

void ExitImmediately(int status) {
  ExitProcess(static_cast<UINT>(status));
}

namespace {

// The code page in which a file or a pipe that the console's programs read gets text.
UINT ConsoleCodePage() {
  const UINT page = GetConsoleOutputCP();
  // GetConsoleOutputCP() gives 0 when it fails, as in a process without a console; the system's
  // OEM code page then takes its place.
  return page != 0 ? page : GetOEMCP();
}

}  // namespace

bool WriteConsoleText(FileHandle file, std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
    return WriteToFile(file, text.data(), text.size());
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  std::array<wchar_t, 2048> wide;
  std::array<char, 4 * 2048> bytes;
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(std::min<std::size_t>(text.size(), 2048)),
                                         wide.data(), static_cast<int>(wide.size()));
  // Invalid UTF-8 makes the length 0, and of longer text only the first 2048 bytes were converted,
  // so both go out whole as they came.
  if (length <= 0 || text.size() > 2048) return WriteToFile(file, text.data(), text.size());
  DWORD mode = 0;
  // Succeeds only for a console handle, which tells a window from a file or a pipe.
  if (GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(length), &written, nullptr) != 0;
  }
  const int made = WideCharToMultiByte(ConsoleCodePage(), 0, wide.data(), length, bytes.data(),
                                       static_cast<int>(bytes.size()), nullptr, nullptr);
  return made > 0 && WriteToFile(file, bytes.data(), static_cast<std::size_t>(made));
}
