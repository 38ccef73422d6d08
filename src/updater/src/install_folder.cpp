#include "updater/install_folder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>

namespace updater {

namespace fs = std::filesystem;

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

std::expected<void, std::string> check_install_contents(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_regular_file(folder / kProgramInFolder, error))
    return std::unexpected("the update package holds no " + std::string(kProgramInFolder));
  if (!fs::is_regular_file(folder / kInstallMarker, error))
    return std::unexpected("the update package holds no " + std::string(kInstallMarker) + " file");
  return {};
}

std::expected<void, std::string> swap_in(const fs::path& fresh, const fs::path& installed) {
  if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) != 0)
    return std::unexpected("cannot put the new install in place of " + installed.string() + ": " +
                           std::strerror(errno));
  std::error_code ignored;
  fs::remove_all(fresh, ignored);
  return {};
}

}  // namespace updater
