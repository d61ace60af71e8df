#pragma once
// Runs the built game as a player's shell would: its own process, arguments, environment and
// data folder, with a time limit, and hands back the exit code and what it printed. Tests of the
// command line, of damaged content and of the data folder judge the program by these alone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>


namespace hvtest {

struct GameRun {
  int exitCode = -1;    // the process's exit status; -1 when it was ended by a signal
  int signal = 0;       // the signal that ended it, if one did
  bool timedOut = false;  // still running at the limit, and killed
  std::string out, err;
  bool ok() const { return !timedOut && signal == 0 && exitCode == 0; }
};

struct GameRunOptions {
  double timeoutSeconds = 60;
  // Variables set (or, with an empty value and unset=true, removed) for the child.
  std::map<std::string, std::string> env;
  std::vector<std::string> unsetEnv;
  // Sent once, this many seconds after the start (0: never).
  int signalToSend = 0;
  double signalAfterSeconds = 0;
  // Sent once the child's standard output contains this text (with signalToSend).
  std::string signalWhenOutputHas;
  std::string workingDir;
};

// The game built beside this test program: <build>/tests/halvoreth_tests and <build>/app/halvoreth.
inline std::string gameBinary() {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "halvoreth";
  std::string path(self, static_cast<std::size_t>(n));
  path = path.substr(0, path.find_last_of('/'));
  return path.substr(0, path.find_last_of('/')) + "/app/halvoreth";
}

inline GameRun runGame(const std::vector<std::string>& args, const GameRunOptions& o = {}) {
  GameRun r;
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return r;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    for (auto& [k, v] : o.env) ::setenv(k.c_str(), v.c_str(), 1);
    for (auto& k : o.unsetEnv) ::unsetenv(k.c_str());
    if (!o.workingDir.empty() && ::chdir(o.workingDir.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    std::string bin = gameBinary();
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  auto start = std::chrono::steady_clock::now();
  bool signalled = false, outOpen = true, errOpen = true;
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    ::poll(fds, 2, 50);
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
        continue;
      }
      (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
    }
    if (!signalled && o.signalToSend != 0) {
      bool due = o.signalWhenOutputHas.empty() ? (o.signalAfterSeconds > 0 && elapsed() >= o.signalAfterSeconds)
                                               : r.out.find(o.signalWhenOutputHas) != std::string::npos;
      if (due) {
        ::kill(pid, o.signalToSend);
        signalled = true;
      }
    }
    if (elapsed() > o.timeoutSeconds) {
      r.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace hvtest
