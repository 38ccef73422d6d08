#pragma once
// Child processes for the shell's tests: run one to its end, or read its
// standard output line by line.
#include <cstdio>
#include <string>
#include <vector>

#include "base/process.hpp"

namespace shell::testing_support {

// The child's exit status, or -1 when it could not be started.
inline int run_to_end(const std::string& program, const std::vector<std::string>& args) {
  auto child = base::spawn(program, args);
  if (!child) return -1;
  return child->wait().value_or(-1);
}

class ChildLines {
 public:
  ChildLines(const std::string& program, const std::vector<std::string>& args) {
    auto child = base::spawn(program, args, {base::Stdio::Null, base::Stdio::Pipe, base::Stdio::Inherit});
    if (!child) return;
    out_ = fdopen(child->take_stdout(), "r");
    child_.emplace(std::move(*child));
  }
  ~ChildLines() {
    if (out_) std::fclose(out_);
    if (child_) child_->wait();
  }
  ChildLines(const ChildLines&) = delete;
  ChildLines& operator=(const ChildLines&) = delete;

  // The next line without its line break; empty at the end.
  std::string line() {
    char buffer[4096] = {};
    if (!out_ || !std::fgets(buffer, sizeof buffer, out_)) return "";
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  int wait() { return child_ ? child_->wait().value_or(-1) : -1; }

 private:
  std::optional<base::Child> child_;
  std::FILE* out_ = nullptr;
};

}  // namespace shell::testing_support
