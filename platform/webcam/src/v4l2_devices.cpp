/*
 * Builds the list of video nodes that can stream captured pictures, each with an id and a readable
 * name. `capture_nodes` scans /dev, orders the nodes by number, then opens and queries each one,
 * taking its id from the by-id links where one points at it. The open and the ioctl go through
 * wrappers that retry when a signal interrupts them and leave errno for the caller.
 */
#include "v4l2_devices.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace webcam::detail {
namespace fs = std::filesystem;
namespace {

// N of "videoN"; nothing for other names.
std::optional<unsigned> video_number(const std::string& name) {
  if (!name.starts_with("video") || name.size() == 5) return std::nullopt;
  unsigned n = 0;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data() + 5, end, n);
  // "video1a" stops before the end and a number too large for unsigned sets `ec`; neither is a
  // node name.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

// The by-id names of the nodes they point at, first name (in byte order) wins.
std::map<std::string, std::string> by_id_names() {
  std::map<std::string, std::string> names;
  std::error_code ec;
  std::vector<fs::path> links;
  // A missing directory sets `ec` and gives an empty range, so the map is simply empty.
  for (const auto& entry : fs::directory_iterator("/dev/v4l/by-id", ec)) links.push_back(entry.path());
  std::sort(links.begin(), links.end());
  for (const auto& link : links) {
    // Resolves the link to the /dev/videoN form that `capture_nodes` looks up; a dangling link
    // fails here and is skipped.
    const fs::path target = fs::canonical(link, ec);
    if (!ec) names.emplace(target.string(), link.filename().string());
  }
  return names;
}

// Works without opening the node, which is why a blocked camera can still be named; an unreadable
// file gives an empty string.
std::string sysfs_name(unsigned number) {
  std::ifstream in("/sys/class/video4linux/video" + std::to_string(number) + "/name");
  std::string name;
  std::getline(in, name);
  return name;
}

std::string c_text(const __u8* text, std::size_t size) {
  const char* start = reinterpret_cast<const char*>(text);
  // The length is bounded because a text that fills its array need not end in a null.
  return std::string(start, strnlen(start, size));
}

}  // namespace

base::OwnedFd open_node(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return base::OwnedFd(fd);
}

int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ::ioctl(fd, request, arg);
  while (r < 0 && errno == EINTR);
  return r;
}

std::expected<std::vector<Node>, std::string> capture_nodes() {
  std::error_code ec;
  std::vector<std::pair<unsigned, fs::path>> nodes;
  for (const auto& entry : fs::directory_iterator("/dev", ec))
    if (auto n = video_number(entry.path().filename().string())) nodes.emplace_back(*n, entry.path());
  if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected("cannot list /dev: " + ec.message());
  // Numeric order puts video2 before video10, which sorting the paths as text would reverse.
  std::sort(nodes.begin(), nodes.end());

  const auto ids = by_id_names();
  std::vector<Node> found;
  for (const auto& [number, path] : nodes) {
    const auto id = ids.find(path.string());
    const auto fd = open_node(path.string());
    if (!fd) {
      // A node the user may not open is still listed when it has a stable
      // name, so that opening it reports the camera as blocked.
      if ((errno == EACCES || errno == EPERM) && id != ids.end())
        found.push_back({{id->second, sysfs_name(number)}, path.string()});
      continue;
    }
    v4l2_capability caps{};
    const bool queried = xioctl(fd.get(), VIDIOC_QUERYCAP, &caps) == 0;
    if (!queried) continue;
    // `capabilities` covers the whole device, `device_caps` this node alone: a camera's metadata
    // node can show capture in the first but not in the second.
    const std::uint32_t device_caps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(device_caps & V4L2_CAP_VIDEO_CAPTURE) || !(device_caps & V4L2_CAP_STREAMING)) continue;
    const std::string card = c_text(caps.card, sizeof caps.card);
    // The bus position tells apart two cameras of the same model that have no by-id link.
    const std::string id_text = id != ids.end() ? id->second : card + "@" + c_text(caps.bus_info, sizeof caps.bus_info);
    found.push_back({{id_text, card}, path.string()});
  }
  return found;
}

}  // namespace webcam::detail
