#pragma once
// The current user's processes, found through /proc and held by process file
// descriptors, so that a signal never reaches a process that took over the
// id of one that ended in between.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"

namespace tls::detail {

struct Process {
  pid_t pid = 0;
  base::OwnedFd handle;           // its pidfd
  std::filesystem::path exe;      // the target of /proc/PID/exe; empty when unreadable
  std::filesystem::path argv0;    // the first word of its command line
};

// Every process of the current user but this one that `wanted` picks.
std::vector<Process> own_processes(const std::function<bool(const Process&)>& wanted);

// Sends `signal` to each; a process that ended meanwhile is skipped.
void signal_all(const std::vector<Process>& processes, int signal);

}  // namespace tls::detail
