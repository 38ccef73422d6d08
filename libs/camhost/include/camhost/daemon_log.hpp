#pragma once
// The lines the camera daemons the studio started write to their standard
// error, logged as the camera host's ("camera-host: lensport: ..."), so that a
// daemon's own refusals reach the diagnostic log.
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "base/owned_fd.hpp"

namespace camhost {

// A daemon's line, "<stamp> <info|error> <message>", as the host logs it:
// its level and "lensport: <message>". Other text is an error line as it is.
std::pair<base::LogLevel, std::string> daemon_line(std::string_view line);

// Reads daemons' standard error on a thread of its own while any is followed.
class DaemonLog {
 public:
  DaemonLog() = default;
  ~DaemonLog() { stop(); }
  DaemonLog(const DaemonLog&) = delete;
  DaemonLog& operator=(const DaemonLog&) = delete;

  // Passes on the lines read from `fd` (taken over) until it ends.
  void follow(base::OwnedFd fd);
  // Ends the thread and closes what it reads; a later `follow` starts anew.
  void stop();

 private:
  void run();

  std::mutex lock_;  // guards the fields below
  std::vector<base::OwnedFd> added_;
  bool stopping_ = false;
  base::OwnedFd wake_;
  std::thread thread_;
};

}  // namespace camhost
