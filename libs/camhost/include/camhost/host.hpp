#pragma once
// The studio's camera host: the frame feeder and the extension manager of one
// camera socket, and the last error of the two.
#include <filesystem>
#include <string>

#include "camhost/device.hpp"
#include "camhost/extension_manager.hpp"
#include "camhost/feeder.hpp"

namespace camhost {

// By default this user's camera socket, started the studio's way
// (`default_launch()`).
struct HostOptions {
  std::filesystem::path socket = default_camera_socket();
  LaunchFn launch;
};

// One host per camera socket and owner: the studio keeps its own with the
// app's state, and who writes frames or runs the daemon's requests shares it.
class Host {
 public:
  explicit Host(HostOptions options = {});

  Feeder& feeder() { return feeder_; }
  ExtensionManager& manager() { return manager_; }
  // The feeder's failure when it has one, else the manager's.
  std::string last_error() const;

 private:
  Feeder feeder_;
  ExtensionManager manager_;
};

}  // namespace camhost
