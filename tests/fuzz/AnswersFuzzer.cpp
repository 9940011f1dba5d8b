// The editor's answer reader on any input, asked what the editor asks: a reference, then the
// day, the month and the run option.

#include <cstdint>

#include "editor/Answers.h"
#include "platform/TextFile.h"
#include "state/QuoteStat.h"
#include "tests/support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch dir;
  dir.Write("answers", {reinterpret_cast<const char*>(data), size});
  const std::string path = dir.Path("answers");
  TextReader input;
  if (!input.Open(path.c_str())) return 0;
  AnswerReader answers(input);
  QuoteStat settings = DefaultRecord();
  answers.ReadReference(settings.qId);
  answers.ReadNumber(settings.qDay);
  answers.ReadNumber(settings.qMon);
  answers.ReadNumber(settings.runOpt);
  return 0;
}
