#pragma once
// A LIVE Zovuzo program folder for tests: the stand-in program under LIVE
// Zovuzo's executable name and an Info.plist naming it and a version; and
// the loopback of a network namespace for its stream to port 1935.
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "base/owned_fd.hpp"
#include "test_support/from_program.hpp"

namespace tls::testing {

// An XML property list with the version and, when given, the executable's name.
inline std::string plist_with_version(std::string_view version,
                                      std::optional<std::string_view> executable = "TikTok LIVE Zovuzo") {
  std::string keys;
  if (executable) keys += "  <key>CFBundleExecutable</key><string>" + std::string(*executable) + "</string>\n";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
)" + keys + "  <key>CFBundleShortVersionString</key><string>" +
         std::string(version) + "</string>\n</dict></plist>\n";
}

// Fills `program` with the stand-in as "Contents/MacOS/TikTok LIVE Zovuzo".
inline void make_fake_program(const std::filesystem::path& program, std::string_view version) {
  std::filesystem::create_directories(program / "Contents/MacOS");
  std::filesystem::copy_file(test_support::from_program(TLS_FAKE_LIVE), program / "Contents/MacOS/TikTok LIVE Zovuzo");
  std::ofstream(program / "Contents/Info.plist") << plist_with_version(version);
}

// Gives the network namespace of the calling thread its loopback interface.
inline bool loopback_up() {
  const base::OwnedFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  if (!fd || ::ioctl(fd.get(), SIOCGIFFLAGS, &request) != 0) return false;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  return ::ioctl(fd.get(), SIOCSIFFLAGS, &request) == 0;
}

inline base::OwnedFd listen_on_loopback(std::uint16_t port) {
  base::OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), 4) != 0)
    return base::OwnedFd();
  return fd;
}

}  // namespace tls::testing
