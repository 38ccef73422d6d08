#pragma once
// The lines the programs a program started (the camera daemon, the stage
// renderer) write to their standard error, handed to this program's log with
// the child's name in front ("lensport: ..."), so that a child's own refusals
// reach the diagnostic log.
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "base/owned_fd.hpp"

namespace base {

// A child's line as `log_to_stderr` wrote it, "<stamp> <info|error> <message>":
// its level and "<name>: <message>". Other text is an error line as it is.
std::pair<LogLevel, std::string> child_line(std::string_view name, std::string_view line);

// Reads children's standard error on a thread of its own while any is followed,
// and hands each line to `sink` (base's log unless told otherwise).
class ChildLog {
 public:
  explicit ChildLog(std::string name, LogSink sink = log) : name_(std::move(name)), sink_(std::move(sink)) {}
  ~ChildLog() { stop(); }
  ChildLog(const ChildLog&) = delete;
  ChildLog& operator=(const ChildLog&) = delete;

  // Passes on the lines read from `fd` (taken over) until it ends.
  void follow(base::OwnedFd fd);
  // Ends the thread and closes what it reads; a later `follow` starts anew.
  void stop();

 private:
  void run();

  const std::string name_;
  const LogSink sink_;
  std::mutex lock_;  // guards the fields below
  std::vector<base::OwnedFd> added_;
  bool stopping_ = false;
  base::OwnedFd wake_;
  std::thread thread_;
};

}  // namespace base
