/*
 * Recognises an install that came from a Debian package and updates it by running the package
 * manager on a downloaded package file. package_install_of() reads the marker file beside bin and
 * decides whether this way applies. hand_to_package_manager() runs the command, blocks until it
 * ends, and turns its exit status and error output into one message.
 */
#include "updater/package_install.hpp"

#include <unistd.h>

#include <cerrno>
#include <fstream>

#include <fmt/format.h>

#include "base/process.hpp"
#include "base/text.hpp"

namespace updater {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeptOutput = 64 * 1024;
// pkexec's answers when it did not run the command.
constexpr int kNotAllowed = 126;
constexpr int kNotAuthorised = 127;

// Reads until the other end is closed, even after the limit is reached, so the child is not held
// up by a full pipe. A read interrupted by a signal is repeated; another error ends the reading
// with what has arrived.
std::string read_all(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      // Drops the oldest bytes, since the reason for a failure tends to stand at the end: of 70000
      // bytes, the first 4464 are lost.
      if (bytes.size() > kKeptOutput) bytes.erase(0, bytes.size() - kKeptOutput);
    } else if (n == 0 || errno != EINTR) {
      return bytes;
    }
  }
}

// apt's own error line ("E: ...") when there is one, else the last line said.
std::string last_word(const std::string& said) {
  std::string last, error;
  std::size_t start = 0;
  while (start < said.size()) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    std::string line = said.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) {
      // The first error line wins: "E: Unable to lock" followed by "E: Try again" gives the
      // former.
      if (line.starts_with("E: ") && error.empty()) error = line;
      last = line;
    }
    start = end + 1;
  }
  // The output is foreign text, and trimming its start can cut a character in half, so it is made
  // valid UTF-8 before it goes into a message.
  return base::to_valid_utf8(error.empty() ? last : error);
}

}  // namespace

std::optional<PackageInstall> package_install_of(const fs::path& executable) {
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin") return std::nullopt;
  std::ifstream marker(bin.parent_path() / kPackageMarker);
  if (!marker) return std::nullopt;
  bool deb = false;
  std::string package;
  for (std::string line; std::getline(marker, line);) {
    if (line == "manager=deb") deb = true;
    if (line.starts_with("package=")) package = line.substr(8);
  }
  // Both lines are needed. A marker for another manager gives nullopt, and the caller then tries
  // the install as a plain folder.
  if (!deb || package.empty()) return std::nullopt;
  return PackageInstall{bin.parent_path(), std::move(package)};
}

// The package path is added as the last argument by hand_to_package_manager(). "--yes" is needed
// because the child has no input on which a question could be answered.
std::vector<std::string> system_package_installer() { return {"pkexec", "/usr/bin/apt-get", "install", "--yes"}; }

std::expected<void, std::string> hand_to_package_manager(const std::vector<std::string>& command,
                                                         const fs::path& package_file) {
  if (command.empty()) return std::unexpected(std::string("no package manager was given to install the update with"));
  std::vector<std::string> args(command.begin() + 1, command.end());
  args.push_back(package_file.string());
  auto child = base::spawn(command.front(), args, {base::Stdio::Null, base::Stdio::Null, base::Stdio::Pipe});
  if (!child) return std::unexpected(fmt::format("cannot start the package manager ({}): {}", command.front(), child.error()));
  // Read to the end before wait(): a child that fills the pipe while nobody reads it would never
  // exit.
  const std::string said = read_all(child->stderr_fd());
  const auto status = child->wait();
  if (status == 0) return {};
  const std::string word = last_word(said);
  const std::string detail = word.empty() ? "" : ": " + word;
  // These two statuses get their own text, as a refused authorisation is not a failed
  // installation.
  if (status == kNotAllowed || status == kNotAuthorised)
    return std::unexpected("the update was not installed: the system did not allow the package manager to run" + detail);
  // -1 stands in when there is no exit status to report.
  return std::unexpected(
      fmt::format("the package manager did not install the update (exit status {}){}", status.value_or(-1), detail));
}

}  // namespace updater
