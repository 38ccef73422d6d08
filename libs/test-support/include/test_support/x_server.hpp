#pragma once
// A private X server for one test: Xvfb on a display number it picks itself,
// so that what the test finds on the display is only what the test made.
// While it lives, DISPLAY names it; the previous value comes back after.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "test_support/owned_child.hpp"

namespace test_support {

class XServer {
 public:
  XServer(std::uint32_t width, std::uint32_t height)
      : server_("Xvfb",
                {"-displayfd", "1", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                 "-nolisten", "tcp", "-noreset"},
                {.out = base::Stdio::Pipe, .err = base::Stdio::Null}) {
    display_ = ":" + server_.first_line(std::chrono::seconds(30));
    if (const char* previous = std::getenv("DISPLAY")) previous_ = previous;
    ::setenv("DISPLAY", display_.c_str(), 1);
  }
  ~XServer() {
    if (previous_)
      ::setenv("DISPLAY", previous_->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  pid_t pid() { return server_.child().pid(); }

 private:
  OwnedChild server_;
  std::string display_;
  std::optional<std::string> previous_;
};

}  // namespace test_support
