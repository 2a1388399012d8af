/*
 * Runs one program through posix_spawnp with standard input from /dev/null and standard output and
 * error both sent into one pipe. It then drains that pipe in a nonblocking loop while checking for
 * the program's exit, until an optional deadline. The child gets this process's environment with
 * the Shell's variables laid over it, and it leads its own process group so that the deadline can
 * kill everything it started. Status, output and the time-out flag are reset at the start of each
 * Execute.
 */
#include "platform/runtime/Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace {

// The environment for the child: ours, with the given variables added or replaced.
std::vector<String> ChildEnvironment(const std::vector<std::pair<String, String>>& extra) {
  // An entry whose name matches any extra variable is dropped and the extras are appended at the
  // end, so with PATH=/bin inherited and extra PATH=/x the result holds PATH=/x once.
  std::vector<String> env;
  for (char** e = environ; e && *e; ++e) {
    String entry = *e;
    String name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [n, v] : extra)
      if (n == name) replaced = true;
    if (!replaced) env.push_back(std::move(entry));
  }
  for (const auto& [n, v] : extra) env.push_back(n + "=" + v);
  return env;
}

// The pointers point into strings, which must outlive the result and must not be resized; the
// trailing null ends the array as exec expects.
std::vector<char*> CStrings(std::vector<String>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  posix_spawn_file_actions_t actions;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attr); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
  posix_spawnattr_t attr;
};

}  // namespace

// The first match is overwritten, otherwise the variable is appended, so the insertion order is
// kept.
void Shell::SetEnvironment(const String& name, const String& value) {
  for (auto& [n, v] : environment_)
    if (n == name) {
      v = value;
      return;
    }
  environment_.emplace_back(name, value);
}

void Shell::Execute(const String& program, const std::vector<String>& arguments) {
  std::vector<String> argv;
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Execute(argv);
}

void Shell::Execute(const std::vector<String>& argvIn) {
  errorCode_ = 0;
  result_.clear();
  timedOut_ = false;
  // An empty list or empty program name fails as not found, without spawning anything.
  if (argvIn.empty() || argvIn[0].empty()) {
    errorCode_ = kNotFound;
    result_ = "no program given";
    return;
  }

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    errorCode_ = kNotExecutable;
    result_ = String("cannot make a pipe: ") + std::strerror(errno);
    return;
  }

  SpawnActions fa;
  posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
  // Both outputs share one pipe, so Result keeps their interleaving; the duplicated descriptors do
  // not inherit close-on-exec.
  posix_spawn_file_actions_adddup2(&fa.actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&fa.actions, fds[1], 2);
  // This closes every descriptor from 3 up in the child, including both original pipe ends.
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);
  if (!WorkingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&fa.actions, WorkingDirectory.c_str());

  // The program leads a process group of its own, so that the time limit can
  // stop whatever it started as well.
  SpawnAttributes sa;
  // An empty mask plus default handling for SIGPIPE, SIGINT and SIGQUIT keeps the child from
  // inheriting this process's blocked or ignored state for them.
  posix_spawnattr_setflags(&sa.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&sa.attr, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&sa.attr, &none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&sa.attr, &defaults);

  std::vector<String> argvCopy = argvIn;
  std::vector<String> envCopy = ChildEnvironment(environment_);
  std::vector<char*> argv = CStrings(argvCopy);
  std::vector<char*> envp = CStrings(envCopy);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &fa.actions, &sa.attr, argv.data(), envp.data());
  // The parent must drop its write end here, or read would never report end of file.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    errorCode_ = (rc == ENOENT || rc == ENOTDIR) ? kNotFound : kNotExecutable;
    result_ = argvIn[0] + ": " + std::strerror(rc);
    return;
  }

  // Nonblocking, so drain stops when the pipe is empty instead of waiting.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  using Clock = std::chrono::steady_clock;
  const bool limited = TimeOut > 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? TimeOut : 0);

  bool eof = false;
  int status = 0;
  char buffer[8192];
  // Reads until the pipe is empty, at end of file or on an error; EINTR retries.
  auto drain = [&] {
    for (;;) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) {
        result_.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) eof = true;
      if (n < 0 && errno == EINTR) continue;
      break;
    }
  };
  for (;;) {
    drain();
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // What the program wrote before it ended is in the pipe; what children
      // it left behind may still write is not waited for.
      drain();
      break;
    }
    // Each turn waits at most 50 ms, or less when the deadline is nearer: 30 ms left gives a slice
    // of 30.
    int slice = 50;
    if (limited) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        // The negative pid signals the whole group; waitpid then reaps the child so its status is
        // set.
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        timedOut_ = true;
        break;
      }
      if (left < slice) slice = static_cast<int>(left);
    }
    // After end of file, polling the descriptor would return at once, so this sleeps instead.
    if (eof) {
      // Nothing more to read; wait for the exit in short steps.
      poll(nullptr, 0, slice < 5 ? slice : 5);
    } else {
      pollfd p{fds[0], POLLIN, 0};
      poll(&p, 1, slice);
    }
  }
  close(fds[0]);

  // A signal becomes 128 plus its number, so SIGKILL, signal 9, gives 137.
  if (timedOut_)
    errorCode_ = kTimedOut;
  else if (WIFEXITED(status))
    errorCode_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    errorCode_ = 128 + WTERMSIG(status);
}
