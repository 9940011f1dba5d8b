/*
 * Builds the expected bulletins from a fixed header, one framed row per quote line and a footer,
 * each row's two spaces and 67 padded columns matching the 69-wide border.
 */
#include "tests/support/Bulletins.h"

namespace {

std::string Fill(const std::string& line) {
  // The test keeps the unsigned subtraction from wrapping: 60 bytes get 7 spaces, 67 or more get
  // none.
  return std::string(line.size() < 67 ? 67 - line.size() : 0, ' ');
}

}  // namespace

std::string TxtBulletin(const std::vector<std::string>& quoteLines) {
  std::string file =
      "\r\n\r\n    +========Zephyrkind (ZK-BBS)=====Version 2.00=====By Orvandale========+"
      "\r\n    |" +
      std::string(69, ' ') + "|\r\n";
  for (const std::string& line : quoteLines) file += "    |  " + line + Fill(line) + "|\r\n";
  file += "    +" + std::string(69, '=') + "+\r\n\r\n";
  return file;
}

std::string AnsBulletin(const std::vector<std::string>& quoteLines) {
  std::string file =
      "\r\n\r\n    \x1b[0;1;34m\xC9\x1b[0;31;47m        Zephyrkind (ZK-BBS)     Version 2.00"
      "     By Orvandale        \x1b[1;34;40m\xBB\r\n    \xCC" +
      std::string(69, '\xCD') + "\xB9\r\n";
  for (const std::string& line : quoteLines)
    file += "    \x1b[1;34;40m\xBA  \x1b[33m" + line + Fill(line) + "\x1b[34m\xBA\r\n";
  // Resets the colours after the frame's last corner.
  file += "    \x1b[1;34;40m\xC8" + std::string(69, '\xCD') + "\xBC\x1b[0m\x1b[255D\r\n\r\n";
  return file;
}
