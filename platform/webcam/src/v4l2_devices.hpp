#pragma once
// Enumeration of V4L2 capture nodes, shared by the list and by opening.
#include <expected>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"
#include "webcam/backend.hpp"

namespace webcam::detail {

struct Node {
  Device device;
  std::string path;  // the /dev/videoN node the enumeration found
};

std::expected<std::vector<Node>, std::string> capture_nodes();

// open(2) that retries on EINTR; holds nothing, with errno set, on failure.
base::OwnedFd open_node(const std::string& path);
// ioctl(2) that retries on EINTR.
int xioctl(int fd, unsigned long request, void* arg);

}  // namespace webcam::detail
