// The editor's answer reader on any input, asked what the editor asks: a reference, then the
// day, the month and the run option.

#include <cstdint>

#include "editor/Answers.h"
#include "platform/TextFile.h"
#include "state/QuoteStat.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteFuzzFile("answers", data, size);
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
