#include "platform/Diagnostics.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <cstring>

#include "platform/Console.h"
#include "platform/DirectoryLock.h"

namespace {

const Program* program = nullptr;

// One line of the error stream, built whole so that it goes out in one write; what does not
// fit is cut off.
class Line {
 public:
  Line() { Add(program != nullptr ? program->name : "?").Add(": "); }
  Line& Add(std::string_view text) {
    const std::size_t room = std::min(text.size(), buffer_.size() - used_);
    if (room > 0) std::memcpy(buffer_.data() + used_, text.data(), room);
    used_ += room;
    return *this;
  }
  Line& Add(std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return Add({digits, static_cast<std::size_t>(end - digits)});
  }
  void Write() {
    if (program != nullptr && program->silent) return;
    Add("\n");
    WriteToError({buffer_.data(), used_});
  }

 private:
  std::array<char, 1024> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

void StartProgram(const Program& started) {
  program = &started;
#ifdef SIGXFSZ
  // A write past the file-size limit fails with EFBIG, reported as any failed write, rather
  // than end the program without a word and with its new files left behind.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void Say(std::string_view message) {
  Line().Add(message).Write();
}

void SayWarning(std::string_view message) {
  Line().Add("warning: ").Add(message).Write();
}

void SayFailure(std::string_view what, std::string_view path, SystemError why,
                std::string_view more) {
  Line().Add(what).Add(" ").Add(path).Add(": ").Add(Describe(why)).Add(more).Write();
}

void SayOwnText(std::string_view text) {
  if (program == nullptr || !program->silent) WriteToError(text);
}

void FileFailure(std::string_view path, SystemError why) {
  const std::string_view words = Describe(why);
  SayOwnText(path);
  SayOwnText(": ");
  SayOwnText(words);
  SayOwnText("\n");
}

void SayDirectoryBusy(const char* dir) {
  Line()
      .Add("another run has held ")
      .Add(dir)
      .Add(" for ")
      .Add(static_cast<std::size_t>(DirectoryLock::kWaitSeconds))
      .Add(" seconds; gave up, nothing was changed")
      .Write();
}

void SayDirectoryTooLong(std::size_t length, std::size_t limit, std::string_view advice) {
  Line()
      .Add("the directory name has ")
      .Add(length)
      .Add(" characters, more than ")
      .Add(limit)
      .Add(advice)
      .Write();
}

void UsageError(std::string_view message) {
  if (!message.empty()) Say(message);
  program->usage(WriteToError);
  EndProcess(program->errorStatus);
}

void EndProgram(int status) {
  if (FlushOutput()) EndProcess(status);
  SayFailure("cannot write", "standard output", OutputFailure());
  EndProcess(program->errorStatus);
}
