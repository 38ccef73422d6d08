/*
 * Creates, fills and removes the temporary places of an install. A PackageFile is created,
 * appended to, finished and then mapped for reading; a FreshFolder is created beside the install
 * folder and released once it has been swapped in. Ownership follows the objects: whichever still
 * holds a folder path removes that folder when it is destroyed.
 */
#include "scratch.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace updater {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to be called before anything else that could change it.
std::string system_error(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// mkdtemp on `pattern` (ending in "XXXXXX"): a new folder private to the user.
std::expected<fs::path, std::string> make_unique_folder(std::string pattern) {
  // mkdtemp writes the chosen name into pattern itself, which is why the string is taken by value
  // and returned as the path.
  if (!mkdtemp(pattern.data())) return std::unexpected(system_error("cannot make a folder for the update"));
  return fs::path(pattern);
}

}  // namespace

MappedFile::~MappedFile() {
  // An empty file has no mapping, and a moved-from object holds null; neither may be unmapped.
  if (data_ && size_ > 0) munmap(const_cast<void*>(data_), size_);
}

std::expected<PackageFile, std::string> PackageFile::create(std::string_view name) {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) return std::unexpected("no temporary folder for the update: " + error.message());
  auto folder = make_unique_folder((temp / "zarnell-update-XXXXXX").string());
  if (!folder) return std::unexpected(folder.error());
  const int fd = open((*folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // The message is built first, because remove_all can change errno.
    const std::string failure = system_error("cannot make the update's download file");
    fs::remove_all(*folder, error);
    return std::unexpected(failure);
  }
  return PackageFile(std::move(*folder), name, fd);
}

PackageFile::PackageFile(PackageFile&& other) noexcept
    : folder_(std::move(other.folder_)), file_(std::move(other.file_)), fd_(std::move(other.fd_)) {
  // A moved-from path may keep its text. Without the clear, destroying the source would remove the
  // folder that the new owner still uses.
  other.folder_.clear();
}

PackageFile::~PackageFile() {
  fd_.reset();
  if (folder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::expected<void, std::string> PackageFile::append(std::string_view chunk) {
  // write() may take only part of a chunk: if 10000 of 16384 bytes are written, the loop goes on
  // with the remaining 6384.
  while (!chunk.empty()) {
    const ssize_t written = write(fd_.get(), chunk.data(), chunk.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return std::unexpected(system_error("cannot save the update download"));
    chunk.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, std::string> PackageFile::finish() {
  // release() gives the descriptor up, so the destructor does not close it a second time. The
  // result of close() is checked because a file system may report a failed write only then.
  if (close(fd_.release()) != 0) return std::unexpected(system_error("cannot save the update download"));
  return {};
}

// Opens the file anew by its path, so it works after finish() has closed the writing descriptor.
std::expected<MappedFile, std::string> PackageFile::map() const {
  base::OwnedFd fd(open(file_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(system_error("cannot read the update download"));
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return std::unexpected(system_error("cannot read the update download"));
  const auto size = static_cast<std::size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file becomes an empty view with a null pointer.
  void* data = size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  // Closing the descriptor may change errno, so the value from mmap is saved and put back for the
  // message. The mapping itself stays valid after the close.
  const int map_errno = errno;
  fd.reset();
  if (data == MAP_FAILED) {
    errno = map_errno;
    return std::unexpected(system_error("cannot read the update download"));
  }
  return MappedFile(data, size);
}

std::expected<FreshFolder, std::string> FreshFolder::beside(const fs::path& folder) {
  auto made = make_unique_folder(folder.string() + ".update-XXXXXX");
  if (!made) return std::unexpected(made.error());
  // Owned from here on, so the folder is removed again if the permissions cannot be read or set.
  FreshFolder fresh(std::move(*made));
  std::error_code error;
  const auto perms = fs::status(folder, error).permissions();
  // mkdtemp allows only the owner in. After the swap this folder is the install folder, so it
  // needs the old one's permissions for other users to keep their access.
  if (!error) fs::permissions(fresh.path_, perms, error);
  if (error) return std::unexpected("cannot prepare the folder for the update: " + error.message());
  return fresh;
}

FreshFolder::~FreshFolder() {
  // Empty after release() or a move: there is nothing left to remove.
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace updater
