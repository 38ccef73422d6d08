#pragma once
// Network namespaces of a test's own, for tests that send multicast: nothing
// they send can reach the machine's real networks. Each namespace lives as
// long as a holder process, which the system kills when the test process dies,
// so a failed or crashed test leaves none behind. Needs root.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/owned_fd.hpp"
#include "test_support/owned_child.hpp"

namespace test_support {

inline bool can_make_net_namespaces() { return ::geteuid() == 0; }

class NetNamespace {
 public:
  NetNamespace()
      : holder_("unshare", {"--net", "sh", "-c", "echo ready; exec sleep infinity"},
                {.in = base::Stdio::Null, .out = base::Stdio::Pipe}) {
    if (holder_.first_line(std::chrono::seconds(10)) != "ready") throw std::runtime_error("no namespace");
  }

  std::string pid() { return std::to_string(holder_.child().pid()); }
  std::string path() { return "/proc/" + pid() + "/ns/net"; }

  // Runs a program inside the namespace; throws unless it succeeds.
  void run(const std::vector<std::string>& command) {
    auto child = start(command, {.in = base::Stdio::Null});
    const auto status = child.child().wait();
    if (status != 0) {
      std::string text;
      for (const auto& part : command) text += part + " ";
      throw std::runtime_error("failed in the namespace: " + text);
    }
  }

  // Starts a program inside the namespace.
  OwnedChild start(const std::vector<std::string>& command, const base::SpawnOptions& options) {
    std::vector<std::string> args = {"--net=" + path(), "--"};
    args.insert(args.end(), command.begin(), command.end());
    return OwnedChild("nsenter", args, options);
  }

 private:
  OwnedChild holder_;
};

// Joins two namespaces into one small network: a veth pair named "lan0" at
// both ends, each end addressed in a /24 and up with multicast on and routed
// through it, and loopback up on both sides.
inline void join_lan(NetNamespace& a, const std::string& a_address, NetNamespace& b, const std::string& b_address) {
  a.run({"ip", "link", "add", "lan0", "type", "veth", "peer", "name", "lan0", "netns", b.pid()});
  for (auto [ns, address] : {std::pair{&a, a_address}, std::pair{&b, b_address}}) {
    ns->run({"ip", "link", "set", "lo", "up"});
    ns->run({"ip", "addr", "add", address + "/24", "dev", "lan0"});
    ns->run({"ip", "link", "set", "lan0", "multicast", "on", "up"});
    ns->run({"ip", "route", "add", "224.0.0.0/4", "dev", "lan0"});
  }
}

// Puts the calling thread into a namespace until destroyed; threads it starts
// meanwhile are born there.
class InNetNamespace {
 public:
  explicit InNetNamespace(NetNamespace& ns) : home_(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
    base::OwnedFd target(::open(ns.path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!home_ || !target || ::setns(target.get(), CLONE_NEWNET) != 0)
      throw std::runtime_error("could not enter the namespace");
  }
  ~InNetNamespace() { (void)::setns(home_.get(), CLONE_NEWNET); }
  InNetNamespace(const InNetNamespace&) = delete;
  InNetNamespace& operator=(const InNetNamespace&) = delete;

 private:
  base::OwnedFd home_;
};

}  // namespace test_support
