#pragma once
// The studio's camera host: the frame feeder and the extension manager of one
// camera socket, and the last error of the two.
#include <filesystem>
#include <string>

#include "camhost/extension_manager.hpp"
#include "camhost/feeder.hpp"

namespace camhost {

struct HostOptions {
  std::filesystem::path socket;
  LaunchFn launch;
};

class Host {
 public:
  explicit Host(HostOptions options);

  // The process-wide host on this user's camera socket, starting
  // `find_lensport()`; made on first use and never destroyed.
  static Host& shared();

  Feeder& feeder() { return feeder_; }
  ExtensionManager& manager() { return manager_; }
  // The feeder's failure when it has one, else the manager's.
  std::string last_error() const;

 private:
  Feeder feeder_;
  ExtensionManager manager_;
};

}  // namespace camhost
