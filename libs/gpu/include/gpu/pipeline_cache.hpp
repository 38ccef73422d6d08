#pragma once
// Pipelines the driver built once, kept in a file so that the next start of
// the program finds them built: the driver's own cache data behind a header
// naming the driver, the device and the program version it was made by, with
// a checksum of the data. A file that is broken, or that another driver,
// device or program version wrote, is ignored with one log line and replaced
// at the next save; the pipelines are then built from scratch.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "gpu/objects.hpp"

namespace gpu {
namespace detail {
struct PipelineCacheImpl;
}

// What opening found in the file.
enum class CacheFile : std::uint8_t { Missing, Loaded, Broken, Foreign };

class PipelineCache {
 public:
  // Makes a driver cache on `device`, filled from `file` when that file was
  // written for this device, its driver and `program` (the program's
  // version), and has every pipeline the device builds from now on use it.
  static std::expected<PipelineCache, Error> open(const Device& device, std::filesystem::path file,
                                                  std::string program);

  CacheFile found() const { return found_; }
  const std::filesystem::path& file() const { return file_; }

  // Writes what the driver holds now over the file, atomically (a temporary
  // beside it renamed over it), in a folder private to the user; nothing is
  // written while it holds what the file holds. The error names the step.
  std::expected<void, std::string> save();

 private:
  PipelineCache() = default;

  std::shared_ptr<detail::PipelineCacheImpl> impl_;
  std::shared_ptr<detail::DeviceImpl> device_;
  std::filesystem::path file_;
  std::string program_;
  CacheFile found_ = CacheFile::Missing;
  std::uint64_t saved_bytes_ = 0;  // the size of the driver data the file holds
};

}  // namespace gpu
