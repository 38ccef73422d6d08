#pragma once
// The temporary places of one install: the downloaded package in a private
// folder of its own, and the fresh folder the package is unpacked into beside
// the install folder. Both are removed with their owner unless kept.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/owned_fd.hpp"

namespace updater {

// A read-only view of a whole file, unmapped when dropped.
class MappedFile {
 public:
  MappedFile(const void* data, std::size_t size) : data_(data), size_(size) {}
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) { other.data_ = nullptr; }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile& operator=(MappedFile&&) = delete;

  std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

 private:
  const void* data_;
  std::size_t size_;
};

class PackageFile {
 public:
  // A new private folder under the temporary folder, holding an empty file
  // of that name.
  static std::expected<PackageFile, std::string> create(std::string_view name = "package");
  ~PackageFile();
  PackageFile(PackageFile&& other) noexcept;
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  PackageFile& operator=(PackageFile&&) = delete;

  std::expected<void, std::string> append(std::string_view chunk);
  // Flushes and closes the file; no more appending.
  std::expected<void, std::string> finish();
  std::expected<MappedFile, std::string> map() const;
  const std::filesystem::path& path() const { return file_; }

 private:
  PackageFile(std::filesystem::path folder, std::string_view name, int fd)
      : folder_(std::move(folder)), file_(folder_ / name), fd_(fd) {}
  std::filesystem::path folder_;
  std::filesystem::path file_;
  base::OwnedFd fd_;
};

class FreshFolder {
 public:
  // A new empty folder next to `folder`, with its permissions.
  static std::expected<FreshFolder, std::string> beside(const std::filesystem::path& folder);
  ~FreshFolder();
  FreshFolder(FreshFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;
  FreshFolder& operator=(FreshFolder&&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Stops it being removed (it was swapped in and handled already).
  void release() { path_.clear(); }

 private:
  explicit FreshFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace updater
