#include "tests/support/Harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// How long a conversation waits for a prompt before it gives the program up as stuck.
constexpr int kPromptTimeoutMs = 10000;

constexpr std::string_view kLauncher = ZKBBS_LAUNCHER;
constexpr bool kConsoleCrLf = ZKBBS_CONSOLE_CRLF;

bool HasName(const char* var, std::string_view name) {
  return std::string_view(var).starts_with(name) && var[name.size()] == '=';
}

bool SetForThisRun(const char* var, const RunOptions& options) {
  for (const std::string& own : options.env)
    if (HasName(var, std::string_view(own).substr(0, own.find('=')))) return true;
  return false;
}

std::vector<std::string> ChildEnvironment(const RunOptions& options, bool dropped) {
  // Wine keeps a prefix per user; the unprivileged user's is prepared for it beforehand.
  const char* prefix = std::getenv("ZKBBS_UNPRIVILEGED_WINEPREFIX");
  const bool ownPrefix = dropped && !kLauncher.empty() && prefix != nullptr;
  std::vector<std::string> env;
  for (char** var = environ; *var != nullptr; ++var) {
    if (HasName(*var, "ZKBBS_TEST_TODAY") || SetForThisRun(*var, options)) continue;
    if (ownPrefix && (HasName(*var, "WINEPREFIX") || HasName(*var, "HOME"))) continue;
    env.emplace_back(*var);
  }
  if (options.today) env.push_back("ZKBBS_TEST_TODAY=" + *options.today);
  env.insert(env.end(), options.env.begin(), options.env.end());
  if (ownPrefix) {
    env.push_back(std::string("WINEPREFIX=") + prefix);
    env.push_back(std::string("HOME=") + prefix);
  }
  return env;
}

// The console text a program writes for `text`: on Windows each "\n" is CR LF.
std::string ConsoleText(std::string_view text) {
  std::string console;
  for (const char c : text) {
    if (c == '\n' && kConsoleCrLf) console += '\r';
    console += c;
  }
  return console;
}

// The reverse, so that the tests compare with their own texts; an LF without its CR is
// marked, so that it cannot pass.
std::string FromConsole(const std::string& console) {
  if (!kConsoleCrLf) return console;
  std::string text;
  for (std::size_t k = 0; k < console.size(); ++k) {
    if (console[k] == '\r' && k + 1 < console.size() && console[k + 1] == '\n') continue;
    if (console[k] == '\n' && (k == 0 || console[k - 1] != '\r')) text += "<LF without CR>";
    text += console[k];
  }
  return text;
}

[[noreturn]] void StartChild(const std::vector<std::string>& command, const RunOptions& options,
                             int in, int out, int err) {
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  const bool dropped = options.unprivileged && RunningAsRoot();
  // The unprivileged user may not reach the test's own directory, and Wine complains about
  // a working directory it cannot enter.
  const std::string cwd = !options.cwd.empty() ? options.cwd : dropped ? "/" : "";
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(120);
  // The program starts with the signals' usual dispositions, whatever the test ignores.
  signal(SIGPIPE, SIG_DFL);
  if (options.fileSizeLimit) {
    const rlimit limit = {static_cast<rlim_t>(*options.fileSizeLimit),
                          static_cast<rlim_t>(*options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
  }
  if (dropped) {
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(121);
  }
  std::vector<std::string> env = ChildEnvironment(options, dropped);
  std::vector<char*> envp;
  for (auto& var : env) envp.push_back(var.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = command;
  std::vector<char*> argv;
  for (auto& arg : argStore) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execve(argStore[0].c_str(), argv.data(), envp.data());
  _exit(127);
}

// The program's two output streams, read as their bytes arrive.
class OutputCollector {
 public:
  OutputCollector(int outFd, int errFd, RunResult& result)
      : fds_{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}, sinks_{&result.out, &result.err} {}

  // Takes what has arrived, waiting up to `timeoutMs` for anything (-1: no limit). False
  // when both streams have ended or nothing came in time.
  // A call interrupted by a signal is made again; any other failure is never taken for the
  // end of a stream, but shows in the stream's text, so that a test sees it plainly.
  bool ReadSome(int timeoutMs) {
    if (open_ == 0) return false;
    int ready;
    while ((ready = poll(fds_, 2, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready < 0) {
      sinks_[1]
          ->append("<the test could not poll the program's streams: ")
          .append(std::strerror(errno))
          .append(">");
      return false;
    }
    if (ready == 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds_[i].fd < 0 || fds_[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got;
      while ((got = read(fds_[i].fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
      }
      if (got > 0) {
        sinks_[i]->append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got < 0)
        sinks_[i]
            ->append("<the test could not read this stream: ")
            .append(std::strerror(errno))
            .append(">");
      close(fds_[i].fd);
      fds_[i].fd = -1;
      --open_;
    }
    return true;
  }

  void ReadAll() {
    while (ReadSome(-1)) {
    }
  }

 private:
  pollfd fds_[2];
  std::string* sinks_[2];
  int open_ = 2;
};

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::vector<std::string> CommandFor(const std::string& program,
                                    const std::vector<std::string>& args) {
  std::vector<std::string> command;
  if (!kLauncher.empty()) {
    // Now and then Wine cannot map its shared user data page at the fixed address it needs,
    // the address being taken already in that process's randomized layout, and ends with
    // status 1 before any of the program has run ("failed to map the shared user data:
    // c0000018" in its log). Without the randomizing of the address space the page is always
    // free; the program itself starts as it would under Wine alone.
    command.insert(command.end(), {"/usr/bin/setarch", "-R"});
    command.emplace_back(kLauncher);
  }
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

int OpenOrThrow(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

// Runs `command`; `console` holds how the program writes "\n" to its console.
RunResult Start(const std::vector<std::string>& command, const RunOptions& options,
                std::string (*console)(std::string_view)) {
  signal(SIGPIPE, SIG_IGN);  // a program may end before it has read all of its input
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    int stdinFd = in[0];
    if (!options.input && options.turns.empty()) stdinFd = open("/dev/null", O_RDONLY);
    const int stdoutFd = options.output.empty() ? out[1] : open(options.output.c_str(), O_WRONLY);
    StartChild(command, options, stdinFd, stdoutFd, err[1]);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  RunResult result;
  OutputCollector output(out[0], err[0], result);
  if (options.input) WriteAll(in[1], *options.input);
  bool stuck = false;
  for (const Turn& turn : options.turns) {
    const std::string prompt = console(turn.prompt);
    while (!stuck && !std::string_view(result.out).ends_with(prompt))
      stuck = !output.ReadSome(kPromptTimeoutMs);
    if (stuck) break;
    WriteAll(in[1], turn.answer);
  }
  if (stuck) kill(child, SIGKILL);
  if (options.interrupt != 0) {
    const fs::path once(options.interruptOnce);
    const auto exists = [&] {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(once.parent_path(), error))
        if (entry.path().string().starts_with(options.interruptOnce)) return true;
      return false;
    };
    for (int wait = 0; wait < 1000 && !exists(); ++wait) usleep(10000);
    kill(child, options.interrupt);
  }
  if (!options.keepInputOpen) close(in[1]);
  output.ReadAll();
  if (options.keepInputOpen) close(in[1]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  // The build tree may lie where the unprivileged user cannot reach: run a copy.
  std::optional<Scratch> copyDir;
  std::string path = program;
  if (options.unprivileged && RunningAsRoot()) {
    copyDir.emplace();
    path = copyDir->Path(fs::path(program).filename().string());
    fs::copy_file(program, path);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  RunResult result = Start(CommandFor(path, args), options, ConsoleText);
  result.out = FromConsole(result.out);
  result.err = FromConsole(result.err);
  return result;
}

ProgramGroup::~ProgramGroup() {
  for (Member& member : members_) {
    if (member.ended) continue;
    kill(member.pid, SIGKILL);
    waitpid(member.pid, nullptr, 0);
  }
  for (const int fd : gate_)
    if (fd >= 0) close(fd);
}

std::size_t ProgramGroup::Add(const std::string& program, const std::vector<std::string>& args,
                              const RunOptions& options) {
  if (options.unprivileged || !options.turns.empty())
    throw std::logic_error("a program group runs its programs without turns or a change of user");
  if (gate_[0] < 0 && pipe2(gate_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::size_t k = members_.size();
  std::string inPath = "/dev/null";
  if (options.input) {
    inPath = consoles_.Path(std::to_string(k) + ".in");
    consoles_.Write(std::to_string(k) + ".in", *options.input);
  }
  const int in = OpenOrThrow(inPath, O_RDONLY);
  const int out = OpenOrThrow(consoles_.Path(std::to_string(k) + ".out"), O_WRONLY | O_CREAT);
  const int err = OpenOrThrow(consoles_.Path(std::to_string(k) + ".err"), O_WRONLY | O_CREAT);
  const std::vector<std::string> command = CommandFor(program, args);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Every copy of the gate's writing end must be closed for the gate to open.
    if (gate_[1] >= 0) close(gate_[1]);
    char ignored;
    while (read(gate_[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    StartChild(command, options, in, out, err);
  }
  close(in);
  close(out);
  close(err);
  members_.push_back({.pid = child});
  return k;
}

void ProgramGroup::Go() {
  if (gate_[1] >= 0) close(gate_[1]);
  gate_[1] = -1;
}

bool ProgramGroup::HasEnded(std::size_t k) {
  Member& member = members_.at(k);
  if (!member.ended && waitpid(member.pid, &member.status, WNOHANG) == member.pid)
    member.ended = true;
  return member.ended;
}

void ProgramGroup::Kill(std::size_t k) {
  if (!HasEnded(k)) kill(members_.at(k).pid, SIGKILL);
}

RunResult ProgramGroup::Wait(std::size_t k) {
  Member& member = members_.at(k);
  if (!member.ended && waitpid(member.pid, &member.status, 0) == member.pid) member.ended = true;
  RunResult result;
  result.status = WIFEXITED(member.status) ? WEXITSTATUS(member.status) : -1;
  result.out = FromConsole(consoles_.Read(std::to_string(k) + ".out").value_or(""));
  result.err = FromConsole(consoles_.Read(std::to_string(k) + ".err").value_or(""));
  return result;
}

bool UnderLauncher() {
  return !kLauncher.empty();
}

std::vector<std::string> FailingCloseOf(const std::string& name) {
  return {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE, "ZKBBS_TEST_FAIL_CLOSE=" + name};
}

std::vector<std::string> FailingReadOf(const std::string& name, bool atOnce) {
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE,
                                  "ZKBBS_TEST_FAIL_READ=" + name};
  if (atOnce) env.push_back("ZKBBS_TEST_FAIL_READ_AT_ONCE=1");
  return env;
}

std::vector<std::string> FailingReadOnceOf(const std::string& name, long read, long opening) {
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE,
                                  "ZKBBS_TEST_FAIL_READ=" + name,
                                  "ZKBBS_TEST_FAIL_READ_ONCE_AT=" + std::to_string(read)};
  if (opening > 0) env.push_back("ZKBBS_TEST_FAIL_READ_OPENING=" + std::to_string(opening));
  return env;
}

std::vector<std::string> LoggingReadsOf(const std::string& name, const std::string& log) {
  return {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE, "ZKBBS_TEST_LOG_READS=" + name,
          "ZKBBS_TEST_READ_LOG=" + log};
}

std::vector<std::string> FailingRenameTo(const std::string& name) {
  if (UnderLauncher()) return {"ZKBBS_TEST_FAIL_RENAME=" + name};
  return {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE, "ZKBBS_TEST_FAIL_RENAME=" + name};
}

std::vector<std::string> RecordingCalls(const std::string& file) {
  return {std::string("LD_PRELOAD=") + ZKBBS_KILL_AT, "ZKBBS_TEST_RECORD=" + file};
}

std::vector<std::string> KilledAtCall(long n) {
  return {std::string("LD_PRELOAD=") + ZKBBS_KILL_AT, "ZKBBS_TEST_KILL_AT=" + std::to_string(n)};
}

RunResult RunHostProgram(const std::vector<std::string>& command) {
  return Start(command, {}, [](std::string_view text) { return std::string(text); });
}

std::string AsConsoleOutput(const std::string& bytes) {
  return FromConsole(bytes);
}

::testing::AssertionResult ReportsFailures(std::string_view err,
                                           const std::vector<Message>& messages) {
  const auto wrong = [&](const std::string& what) {
    return ::testing::AssertionFailure() << what << " in:\n" << ::testing::PrintToString(err);
  };
  std::string_view rest = err;
  for (const Message& message : messages) {
    if (!rest.starts_with(message.first)) return wrong("no message " + message.first);
    rest.remove_prefix(message.first.size());
    if (message.name.empty()) continue;
    const std::size_t end = rest.find('\n');
    if (end == rest.npos) return wrong("no line after " + message.first);
    const std::string_view line = rest.substr(0, end);
    const std::size_t at = line.find(message.name + ": ");
    if (at == line.npos || (at != 0 && line[at - 1] != '/' && line[at - 1] != '\\'))
      return wrong("no path that ends in " + message.name);
    const std::string_view reason = line.substr(at + message.name.size() + 2);
    if (reason.size() < 4) return wrong("no reason");
    // A reason lost on the way, as Linux and Windows say it.
    if (reason.starts_with(std::strerror(0)) ||
        reason.starts_with("The operation completed successfully"))
      return wrong("a reason lost");
    rest.remove_prefix(end + 1);
  }
  if (!rest.empty()) return wrong("more than the messages");
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReportsFailure(std::string_view err, std::string_view first,
                                          std::string_view name) {
  return ReportsFailures(err, {{std::string(first), std::string(name)}});
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::string StateFileBytes(std::string_view qId, int16_t qDay, int16_t qMon, int16_t runOpt) {
  std::string record(qId.substr(0, 5));
  record.resize(5, '\0');
  for (const int16_t field : {qDay, qMon, runOpt}) {
    const auto bits = static_cast<uint16_t>(field);
    record.push_back(static_cast<char>(bits & 0xFF));
    record.push_back(static_cast<char>(bits >> 8));
  }
  std::string file;
  for (const char c : record) {
    if (c == '\n') file.push_back('\r');
    file.push_back(c);
  }
  return file;
}

std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}
