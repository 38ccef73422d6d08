/*
 * Finds the folder that a self-updating install lives in, and turns a freshly unpacked copy into
 * its replacement. The folder follows from the place of the running program and is confirmed by a
 * marker file. For an update, check_install_contents() looks at the fresh copy, repoint() rewrites
 * the install path stored in its files, and swap_in() exchanges the two folders. The exchange has
 * to come last, because from then on the fresh copy is the live one.
 */
#include "updater/install_folder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace updater {

namespace fs = std::filesystem;

// For /opt/studio/bin/app the result is /opt/studio. The parent, /opt, must be writable too, since
// the fresh folder is created there and the exchange changes entries in it.
std::expected<fs::path, std::string> install_folder_of(const fs::path& executable) {
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin")
    return std::unexpected("this program (" + executable.string() +
                           ") does not run from an installed copy, so it cannot update itself");
  const fs::path folder = bin.parent_path();
  std::error_code error;
  if (!fs::is_regular_file(folder / kInstallMarker, error))
    return std::unexpected(folder.string() + " is not a Zarnell Zovuzo install folder (it has no " +
                           std::string(kInstallMarker) + " file); update it the way it was installed");
  // The new copy is unpacked beside the folder and swapped with it.
  for (const fs::path& needed : {folder, folder.parent_path()})
    if (access(needed.c_str(), W_OK) != 0)
      return std::unexpected("cannot write to " + needed.string() + " to replace the install folder: " +
                             std::strerror(errno));
  return folder;
}

// A copy without the marker would be refused by install_folder_of() at the next update, so it is
// rejected before it can be swapped in.
std::expected<void, std::string> check_install_contents(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_regular_file(folder / kProgramInFolder, error))
    return std::unexpected("the update package holds no " + std::string(kProgramInFolder));
  if (!fs::is_regular_file(folder / kInstallMarker, error))
    return std::unexpected("the update package holds no " + std::string(kInstallMarker) + " file");
  return {};
}

namespace {

std::expected<std::string, std::string> read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The test is on the input and not on text: an empty file inserts nothing and sets the failbit
  // of text, yet it is a valid empty result.
  if (!in) return std::unexpected("cannot read " + file.string());
  return text.str();
}

// Written beside the file and renamed over it, so a failure leaves the old text.
std::expected<void, std::string> write_text(const fs::path& file, const std::string& text) {
  const fs::path partial = file.string() + ".repoint";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed and tested before the rename, so a full disk is noticed while the old file is still
    // in place.
    if (!out.flush()) return std::unexpected("cannot write " + partial.string());
  }
  std::error_code error;
  fs::rename(partial, file, error);
  if (error) return std::unexpected("cannot replace " + file.string() + ": " + error.message());
  return {};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a new path that contains the old one is not
  // replaced again: "/opt/a" to "/opt/a/b" turns "/opt/a/x" into "/opt/a/b/x" and stops. An empty
  // from would never end; repoint() rules that out.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A plain relative name inside the folder.
bool inside(const fs::path& name) {
  // "lib/app.conf" passes, "/etc/app.conf" and "lib/../../app.conf" do not.
  if (name.empty() || name.has_root_path()) return false;
  for (const auto& part : name)
    if (part == ".." || part == ".") return false;
  return true;
}

}  // namespace

// The marker names the path the copy was built for and the files that contain it. With
// "prefix=/build/out", "prefixed=lib/app.conf" and an install in /opt/studio, each "/build/out" in
// lib/app.conf becomes "/opt/studio".
std::expected<void, std::string> repoint(const fs::path& fresh, const fs::path& installed) {
  const fs::path marker = fresh / kInstallMarker;
  auto text = read_text(marker);
  if (!text) return std::unexpected(text.error());
  std::optional<std::string> prefix;
  std::vector<fs::path> prefixed;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    // A "prefixed=" line does not match here, as its seventh character is not "=". If prefix is
    // given more than once, the last one counts.
    if (line.starts_with("prefix=")) prefix = line.substr(7);
    if (line.starts_with("prefixed=")) prefixed.emplace_back(line.substr(9));
  }
  const std::string folder = installed.string();
  if (!prefix || prefix->empty() || *prefix == folder) return {};
  for (const fs::path& name : prefixed) {
    std::error_code error;
    // symlink_status does not follow a link, so a listed name that is itself a symlink is refused
    // and its target stays untouched.
    if (!inside(name) || !fs::is_regular_file(fs::symlink_status(fresh / name, error)))
      return std::unexpected("the update package's " + std::string(kInstallMarker) + " names a file it does not hold: " +
                             name.string());
    auto file = read_text(fresh / name);
    if (!file) return std::unexpected(file.error());
    if (auto written = write_text(fresh / name, replaced(*file, *prefix, folder)); !written) return written;
  }
  // The marker comes last, so it names the new folder only after every listed file has been
  // rewritten.
  return write_text(marker, replaced(*text, "prefix=" + *prefix, "prefix=" + folder));
}

std::expected<void, std::string> swap_in(const fs::path& fresh, const fs::path& installed) {
  // The exchange is one atomic step, so the installed path exists at every moment. It needs both
  // folders to exist on one file system, which is why the fresh one is made beside the other.
  if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) != 0)
    return std::unexpected("cannot put the new install in place of " + installed.string() + ": " +
                           std::strerror(errno));
  std::error_code ignored;
  // After the exchange this path holds the old install. Failing to remove it is ignored, because
  // the new one is already in place.
  fs::remove_all(fresh, ignored);
  return {};
}

}  // namespace updater
