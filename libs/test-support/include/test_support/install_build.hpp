#pragma once
// The build a test runs in, installed into a folder of the test's own with
// `cmake --install`, as scripts/install installs a release build.
#include <unistd.h>

#include <expected>
#include <filesystem>
#include <string>

#include "base/process.hpp"

namespace test_support {

// Installs the build folder `build` into `prefix` with the CMake program
// `cmake`, its programs stripped (a sanitizer build's debugging information
// would make every copy and package of them slow); what it wrote on its
// standard error when it failed.
inline std::expected<void, std::string> install_build(const std::string& cmake, const std::filesystem::path& build,
                                                      const std::filesystem::path& prefix) {
  auto child = base::spawn(cmake, {"--install", build.string(), "--prefix", prefix.string(), "--strip"},
                           {.in = base::Stdio::Null, .out = base::Stdio::Null, .err = base::Stdio::Pipe});
  if (!child) return std::unexpected("cmake did not start: " + child.error());
  std::string errors;
  char chunk[4096];
  for (ssize_t got; (got = ::read(child->stderr_fd(), chunk, sizeof chunk)) > 0;) errors.append(chunk, got);
  if (child->wait() != 0) return std::unexpected("cmake --install failed: " + errors);
  return {};
}

}  // namespace test_support
