/*
 * Walks the command line once: Next() moves to an argument and sorts it as operand or option, and
 * the other methods test that same argument through at_. Take() may move at_ onto a separate
 * value, so once it has matched, the caller goes on with Next(). Errors are joined in a fixed
 * buffer and handed to UsageError().
 */
#include "platform/Options.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Diagnostics.h"

namespace {

// The pieces of a message joined, as much as fits.
class Joined {
 public:
  Joined& operator<<(std::string_view text) {
    // Text past the end is cut: with 500 bytes used, a piece of 20 adds 12, and later ones add
    // nothing.
    const std::size_t room = std::min(text.size(), buffer_.size() - used_);
    if (room > 0) std::memcpy(buffer_.data() + used_, text.data(), room);
    used_ += room;
    return *this;
  }
  std::string_view View() const { return {buffer_.data(), used_}; }

 private:
  std::array<char, 512> buffer_;
  std::size_t used_ = 0;
};

// What follows the first `count` characters: nothing where there are no more.
std::string_view After(std::string_view arg, std::size_t count) {
  const std::size_t taken = std::min(count, arg.size());
  return {arg.data() + taken, arg.size() - taken};
}

}  // namespace

bool OptionReader::Next() {
  // at_ starts at 0, so the first step passes over the program's name.
  for (++at_; at_ < argc_; ++at_) {
    const std::string_view arg = argv_[at_];
    if (!optionsEnded_ && arg == "--") {
      optionsEnded_ = true;
      continue;
    }
    // The size test comes first, so an empty argument is an operand and arg[0] is not read; "-5"
    // counts as an option until "--" is passed.
    operand_ = optionsEnded_ || arg.size() < 2 || arg[0] != '-';
    return true;
  }
  return false;
}

bool OptionReader::Is(std::string_view name) const {
  const std::string_view arg = argv_[at_];
  // For the name "--in", "--input" shares the start but has 'p' where '=' must stand.
  return !operand_ && arg.starts_with(name) &&
         (arg.size() == name.size() || arg[name.size()] == '=');
}

bool OptionReader::Take(std::string_view name, std::string_view& value) {
  if (!Is(name)) return false;
  const std::string_view arg = argv_[at_];
  if (arg.size() > name.size()) {
    // "--opt=" gives an empty value and leaves the next argument alone.
    value = After(arg, name.size() + 1);
  } else if (at_ + 1 < argc_) {
    // The next argument is taken whatever it looks like, even "--", which then does not end the
    // options.
    value = argv_[++at_];
  } else {
    Joined message;
    UsageError((message << "a value is missing after " << name).View());
  }
  return true;
}

bool OptionReader::Flag(std::string_view name) {
  if (!Is(name)) return false;
  if (std::string_view(argv_[at_]).size() > name.size()) {
    Joined message;
    UsageError((message << name << " takes no value").View());
  }
  return true;
}

bool OptionReader::TakeAttached(std::string_view name, std::string_view& value, bool& given) {
  if (!Is(name)) return false;
  const std::string_view arg = argv_[at_];
  given = arg.size() > name.size();
  // The value is empty for both "--opt" and "--opt="; only `given` tells them apart.
  value = given ? After(arg, name.size() + 1) : std::string_view();
  return true;
}

void OptionReader::Unknown() const {
  Joined message;
  UsageError((message << "unknown option " << argv_[at_]).View());
}

void OptionReader::BadValue(std::string_view name, std::string_view expected,
                            std::string_view value) {
  Joined message;
  UsageError((message << name << " takes " << expected << ", not " << value).View());
}
