#pragma once
// Child processes, always started from an argument vector (never a shell).
#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace base {

enum class Stdio { Inherit, Pipe, Null };

struct SpawnOptions {
  Stdio in = Stdio::Inherit;
  Stdio out = Stdio::Inherit;
  Stdio err = Stdio::Inherit;
  // The child leads a session of its own, so it outlives a terminal or
  // process group of ours.
  bool new_session = false;
};

// A started child. The parent's ends of its pipes are close-on-exec, so a later
// child never inherits them. Destroying a Child closes the pipes but neither
// kills nor reaps the process: the owner decides.
class Child {
 public:
  Child(pid_t pid, int in, int out, int err = -1) : pid_(pid), in_(in), out_(out), err_(err) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  // The write end of the child's standard input, or -1.
  int stdin_fd() const { return in_; }
  // The read end of the child's standard output, or -1.
  int stdout_fd() const { return out_; }
  // The read end of the child's standard error, or -1.
  int stderr_fd() const { return err_; }
  // Hands the descriptor over to the caller, who then closes it.
  int take_stdin();
  int take_stdout();
  int take_stderr();

  // SIGKILL; errors (such as an already reaped child) are ignored.
  void kill() const;
  // Waits for the child; its exit status (or 128 + signal). Nothing if already reaped.
  std::optional<int> wait();
  // The exit status if the child has ended, without blocking.
  std::optional<int> try_wait();

 private:
  void close_fds();
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool reaped_ = false;
};

// Starts `program` (looked up on PATH when it has no slash) with `args`
// (not including the program name). The error is the system's text.
std::expected<Child, std::string> spawn(const std::string& program, const std::vector<std::string>& args,
                                        const SpawnOptions& options = {});

}  // namespace base
