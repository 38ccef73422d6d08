#pragma once
// The lines logged through base's log while one of these lives, for tests that
// check what a module reports.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/log.hpp"

namespace test_support {

class LogLines {
 public:
  LogLines()
      : sink_(base::add_log_sink([this](base::LogLevel, std::string_view line) {
          std::lock_guard lock(mutex_);
          text_.append(line);
          text_.push_back('\n');
        })) {}
  ~LogLines() { base::remove_log_sink(sink_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Every line since the last take, each ended by a line break.
  std::string take() {
    std::lock_guard lock(mutex_);
    return std::exchange(text_, {});
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
  base::LogSinkId sink_;
};

// The shape of GoogleTest's standard-error capture, for base's log:
// `capture_log()` starts taking the lines, `captured_log()` ends and gives them.
inline std::optional<LogLines>& log_capture() {
  static std::optional<LogLines> capture;
  return capture;
}
inline void capture_log() { log_capture().emplace(); }
inline std::string captured_log() {
  std::optional<LogLines>& capture = log_capture();
  std::string text = capture ? capture->take() : std::string();
  capture.reset();
  return text;
}

}  // namespace test_support
