/*
 * Starts a program with its standard streams inherited, piped or sent to /dev/null, and wraps it
 * in a `Child`. The `Child` owns the parent's pipe ends and keeps track of whether the process was
 * reaped. Its destructor closes the ends not taken but neither kills nor waits, so the holder has
 * to collect the exit status through `wait` or `try_wait`.
 */
#include "base/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace base {
namespace {

int status_of(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // Follows the shell convention: a child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

void close_if_open(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// The source is left with -1 everywhere, so its `kill` and `wait` do nothing and its destructor
// closes nothing.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      in_(std::exchange(other.in_, -1)),
      out_(std::exchange(other.out_, -1)),
      err_(std::exchange(other.err_, -1)),
      reaped_(other.reaped_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    close_fds();
    pid_ = std::exchange(other.pid_, -1);
    in_ = std::exchange(other.in_, -1);
    out_ = std::exchange(other.out_, -1);
    err_ = std::exchange(other.err_, -1);
    reaped_ = other.reaped_;
  }
  return *this;
}

Child::~Child() { close_fds(); }

void Child::close_fds() {
  close_if_open(in_);
  close_if_open(out_);
  close_if_open(err_);
}

// Ownership passes to the caller, who must close the descriptor; a second call returns -1.
int Child::take_stdin() { return std::exchange(in_, -1); }
int Child::take_stdout() { return std::exchange(out_, -1); }
int Child::take_stderr() { return std::exchange(err_, -1); }

void Child::kill() const {
  // Once reaped, the pid may belong to another process, and a pid of -1 would signal every process
  // this one may signal.
  if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

std::optional<int> Child::wait() {
  if (pid_ <= 0 || reaped_) return std::nullopt;
  int raw = 0;
  pid_t done;
  do done = ::waitpid(pid_, &raw, 0);
  while (done < 0 && errno == EINTR);
  // Set on failure too, so a later `wait` returns at once and `kill` no longer uses the pid.
  reaped_ = true;
  if (done != pid_) return std::nullopt;
  return status_of(raw);
}

std::optional<int> Child::try_wait() {
  if (pid_ <= 0 || reaped_) return std::nullopt;
  int raw = 0;
  const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
  // `WNOHANG` gives 0 while the child runs; `reaped_` stays false so that it can be asked again.
  if (done != pid_) return std::nullopt;
  reaped_ = true;
  return status_of(raw);
}

std::expected<Child, std::string> spawn(const std::string& program, const std::vector<std::string>& args,
                                        const SpawnOptions& options) {
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  // Closes whichever ends exist so far, the rest still being -1. The error comes in by value, so
  // these closes cannot change it through `errno`.
  auto fail = [&](int error) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd >= 0) ::close(fd);
    return std::unexpected(std::string(std::strerror(error)));
  };
  // Close-on-exec keeps the original pipe ends out of started programs; the copy `dup2` makes on a
  // standard stream does not inherit the flag.
  if (options.in == Stdio::Pipe && ::pipe2(in_pipe, O_CLOEXEC) != 0) return fail(errno);
  if (options.out == Stdio::Pipe && ::pipe2(out_pipe, O_CLOEXEC) != 0) return fail(errno);
  if (options.err == Stdio::Pipe && ::pipe2(err_pipe, O_CLOEXEC) != 0) return fail(errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto route = [&](Stdio how, int target, int child_end) {
    // A stream that is neither piped nor null gets no action, so the child inherits the parent's.
    if (how == Stdio::Pipe) posix_spawn_file_actions_adddup2(&actions, child_end, target);
    if (how == Stdio::Null)
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
  };
  route(options.in, 0, in_pipe[0]);
  route(options.out, 1, out_pipe[1]);
  route(options.err, 2, err_pipe[1]);

  std::vector<char*> argv;
  // The pointers refer to the caller's strings, which must stay unchanged until the spawn call
  // returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.new_session) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  pid_t pid = -1;
  // Returns the error number itself instead of setting `errno`.
  const int error = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return fail(error);

  // The child's ends belong to the child now.
  for (int* fd : {&in_pipe[0], &out_pipe[1], &err_pipe[1]}) close_if_open(*fd);
  return Child(pid, in_pipe[1], out_pipe[0], err_pipe[0]);
}

}  // namespace base
