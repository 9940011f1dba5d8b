// Runs commands one after the other, round after round, and prints the CPU time (user and
// system) that each took on average, for start-up costs too small for a wall clock.
//
//   zk-cpu-time ROUNDS -- COMMAND [ARG...] [-- COMMAND [ARG...]]...
//
// Each round runs every command once, in turn, so that all of them meet the same machine.
// Their output goes to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double CpuSeconds(char* const* argv) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fputs("usage: zk-cpu-time ROUNDS -- COMMAND [ARG...] [-- COMMAND [ARG...]]...\n", stderr);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<std::vector<char*>> commands;
  for (int k = 2; k < argc; ++k) {
    if (std::strcmp(argv[k], "--") == 0) {
      commands.emplace_back();
      continue;
    }
    commands.back().push_back(argv[k]);
  }
  for (auto& command : commands) command.push_back(nullptr);
  std::vector<double> total(commands.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < commands.size(); ++k) total[k] += CpuSeconds(commands[k].data());
  for (std::size_t k = 0; k < commands.size(); ++k)
    std::printf("%.4f\n", total[k] / rounds * 1000);  // milliseconds a run
  return 0;
}
