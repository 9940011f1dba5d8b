// The state editor and viewer, their fixed console texts, and ways to run them in a scratch
// directory, which is their current directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/Harness.h"

inline const std::string kEditor = ZKBBS_EDITSTAT_EXE;
inline const std::string kViewer = ZKBBS_SHOWSTAT_EXE;

// Every prompt, in order; the editor prints all of them whatever its input holds.
inline constexpr std::string_view kDialogue =
    "\n\nEdit State Version 2.0"
    "\nZephyrkind for BBS Programs (ZK-BBS)"
    "\n\nEnter the new Quote Reference Number."
    "\nFormat @xxxx, where 'x' is the new quote number."
    "\nYOU MUST INCLUDE THE @ SYMBOL!"
    "\n>"
    "\nEnter the new day."
    "\n>"
    "\nEnter the new month."
    "\n>"
    "\nQuote Updating Options:"
    "\n0) Update the quote once per day, and do nothing if the"
    "\n   program is run again during that day."
    "\n1) Update the quote each time the program is run."
    "\n\nYour choice <0,1>";

inline constexpr std::string_view kCannotWrite =
    "\nUnable to write the ZK-BBS.DAT file to the current directory!\n";
inline constexpr std::string_view kViewerNoFile =
    "\nZK-BBS.DAT file not found in the current directory!\n";
inline constexpr std::string_view kViewerShortFile =
    "\nZK-BBS.DAT file is shorter than one state record!\n";

// The viewer's report of the four values, shown as the texts given.
inline std::string Report(std::string_view qId, std::string_view day, std::string_view mon,
                          std::string_view opt) {
  return std::string(
             "\n\nShow State (Current Quote ID/Dates) Version 2.0"
             "\nZephyrkind for BBS Programs (ZK-BBS)"
             "\n\nReference : ") +
         std::string(qId) + "\nDay       : " + std::string(day) +
         "\nMonth     : " + std::string(mon) + "\nExecution : " + std::string(opt) + "\n";
}

class ToolTest : public ::testing::Test {
 protected:
  RunResult Edit(std::string_view answers, RunOptions options = {}) {
    options.cwd = dir.dir();
    options.input = std::string(answers);
    return RunProgram(kEditor, {}, options);
  }
  RunResult Show(RunOptions options = {}) {
    options.cwd = dir.dir();
    return RunProgram(kViewer, {}, options);
  }
  std::string State() { return dir.Read("ZK-BBS.DAT").value_or("<missing>"); }

  Scratch dir;
};
