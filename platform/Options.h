// The command line of the tools that take options: options stand before or after the
// operands, a value follows its option as "--opt V" or "--opt=V", "--" ends the options, and
// "-" alone is an operand (standard input). What is wrong is said once, before the usage
// (UsageError()).
#pragma once

#include <string_view>

class OptionReader {
 public:
  OptionReader(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Moves to the next argument; false once there is none.
  bool Next();

  // Whether the argument is an operand; the argument itself.
  bool IsOperand() const { return operand_; }
  const char* arg() const { return argv_[at_]; }

  // Whether the argument is the option `name`, which takes a value: into `value`.
  bool Take(std::string_view name, std::string_view& value);
  // Whether the argument is the option `name`, which takes none.
  bool Flag(std::string_view name);
  // Whether the argument is the option `name`, whose value may follow after "=" only;
  // `given` tells whether one does.
  bool TakeAttached(std::string_view name, std::string_view& value, bool& given);

  // An argument that is no option of the program's.
  [[noreturn]] void Unknown() const;
  // An option's value that it does not take: "NAME takes EXPECTED, not VALUE".
  [[noreturn]] static void BadValue(std::string_view name, std::string_view expected,
                                    std::string_view value);

 private:
  // Whether the argument is `name` or `name=...`.
  bool Is(std::string_view name) const;

  int argc_;
  char** argv_;
  int at_ = 0;
  bool operand_ = false;
  bool optionsEnded_ = false;
};
