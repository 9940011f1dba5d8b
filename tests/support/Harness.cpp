#include "tests/support/Harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::vector<std::string> ChildEnvironment(const RunOptions& options, bool dropped) {
  // Wine keeps a prefix per user; the unprivileged user's is prepared for it beforehand.
  const char* prefix = std::getenv("ZKBBS_UNPRIVILEGED_WINEPREFIX");
  const bool ownPrefix = dropped && !kLauncher.empty() && prefix != nullptr;
  std::vector<std::string> env;
  for (char** var = environ; *var != nullptr; ++var) {
    if (HasName(*var, "ZKBBS_TEST_TODAY")) continue;
    if (ownPrefix && (HasName(*var, "WINEPREFIX") || HasName(*var, "HOME"))) continue;
    env.emplace_back(*var);
  }
  if (options.today) env.push_back("ZKBBS_TEST_TODAY=" + *options.today);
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
  bool ReadSome(int timeoutMs) {
    if (open_ == 0 || poll(fds_, 2, timeoutMs) <= 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds_[i].fd < 0 || fds_[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds_[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks_[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds_[i].fd);
        fds_[i].fd = -1;
        --open_;
      }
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
    StartChild(command, options, stdinFd, out[1], err[1]);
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
  std::vector<std::string> command;
  if (!kLauncher.empty()) command.emplace_back(kLauncher);
  command.push_back(path);
  command.insert(command.end(), args.begin(), args.end());
  RunResult result = Start(command, options, ConsoleText);
  result.out = FromConsole(result.out);
  result.err = FromConsole(result.err);
  return result;
}

RunResult RunHostProgram(const std::vector<std::string>& command) {
  return Start(command, {}, [](std::string_view text) { return std::string(text); });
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
