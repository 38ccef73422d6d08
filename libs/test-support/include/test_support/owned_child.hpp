#pragma once
// Child processes a test starts and must not leave behind: killed and reaped
// when their owner goes, and killed by the system when the test process dies
// first (through `setpriv --pdeathsig`).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/process.hpp"

namespace test_support {

class OwnedChild {
 public:
  // Starts `program`; throws when it cannot start.
  OwnedChild(const std::string& program, const std::vector<std::string>& args, const base::SpawnOptions& options) {
    std::vector<std::string> guarded = {"--pdeathsig", "KILL", "--", program};
    guarded.insert(guarded.end(), args.begin(), args.end());
    auto child = base::spawn("setpriv", guarded, options);
    if (!child) throw std::runtime_error(program + " did not start: " + child.error());
    child_.emplace(std::move(*child));
  }
  OwnedChild(OwnedChild&& other) noexcept : child_(std::exchange(other.child_, std::nullopt)) {}
  OwnedChild& operator=(OwnedChild&&) = delete;
  ~OwnedChild() { stop(); }

  base::Child& child() { return *child_; }
  bool running() { return child_ && !child_->try_wait(); }

  // Kills and reaps the child; nothing when it is already gone.
  void stop() {
    if (!child_) return;
    child_->kill();
    child_->wait();
    child_.reset();
  }

  // The first line the child writes on its piped standard output, waiting at
  // most `limit`; throws when none comes.
  std::string first_line(std::chrono::milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd fd{child_->stdout_fd(), POLLIN, 0};
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
        throw std::runtime_error("no line from the child");
      char c = 0;
      if (::read(child_->stdout_fd(), &c, 1) != 1) throw std::runtime_error("the child ended before its line");
      if (c == '\n') return line;
      line += c;
    }
  }

 private:
  std::optional<base::Child> child_;
};

}  // namespace test_support
