// The pipeline cache file: its header, the checks a file must pass before
// the driver sees its data, and the atomic save.
#include "gpu/pipeline_cache.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <optional>

#include "base/files.hpp"
#include "base/fnv.hpp"
#include "base/log.hpp"
#include "vk.hpp"

namespace gpu {
namespace detail {

PipelineCacheImpl::~PipelineCacheImpl() {
  if (cache) vkDestroyPipelineCache(core->device, cache, nullptr);
}

std::shared_ptr<PipelineCacheImpl> DeviceImpl::current_pipeline_cache() {
  std::lock_guard lock(cache_mutex);
  return pipeline_cache;
}

}  // namespace detail

namespace {

constexpr std::array<char, 8> kMagic{'Z', 'Z', 'P', 'I', 'P', 'E', 'C', '1'};

// Who a file's driver data was made by: the driver gives its data back only
// to the same device, driver build and program.
struct Key {
  std::uint32_t vendor = 0, device = 0, driver = 0;
  std::array<std::uint8_t, VK_UUID_SIZE> uuid{};
  std::string program;
  bool operator==(const Key&) const = default;
};

Key key_of(const detail::AdapterImpl& adapter, std::string program) {
  Key key{adapter.properties.vendorID, adapter.properties.deviceID, adapter.properties.driverVersion, {},
          std::move(program)};
  std::memcpy(key.uuid.data(), adapter.properties.pipelineCacheUUID, VK_UUID_SIZE);
  return key;
}

// Magic, the key (the program's length before its bytes), the data's length
// and checksum, then the data. Numbers in the machine's own byte order: the
// file never leaves it.
class Writer {
 public:
  template <typename T>
  void put(const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void put_bytes(std::string_view bytes) { out.append(bytes); }
  std::string out;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  template <typename T>
  bool get(T& value) {
    if (rest_.size() < sizeof value) return false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  std::optional<std::string_view> get_bytes(std::uint64_t n) {
    if (rest_.size() < n) return std::nullopt;
    const std::string_view bytes = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return bytes;
  }
  std::size_t left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

std::string file_text(const Key& key, std::string_view data) {
  Writer w;
  w.put(kMagic);
  w.put(key.vendor), w.put(key.device), w.put(key.driver), w.put(key.uuid);
  w.put(static_cast<std::uint32_t>(key.program.size()));
  w.put_bytes(key.program);
  w.put(static_cast<std::uint64_t>(data.size()));
  w.put(base::fnv1a64(data));
  w.put_bytes(data);
  return std::move(w.out);
}

// The driver data of a file `key` may use, or why the file is not used.
struct Read {
  CacheFile found;
  std::string_view data;
  std::string why;
};

// Vulkan's own header at the front of the data names the device and driver
// build again; the driver would refuse data whose header does not match.
bool header_matches(std::string_view data, const Key& key) {
  VkPipelineCacheHeaderVersionOne header;
  if (data.size() < sizeof header) return false;
  std::memcpy(&header, data.data(), sizeof header);
  return header.headerSize >= sizeof header && header.headerSize <= data.size() &&
         header.headerVersion == VK_PIPELINE_CACHE_HEADER_VERSION_ONE && header.vendorID == key.vendor &&
         header.deviceID == key.device && std::memcmp(header.pipelineCacheUUID, key.uuid.data(), VK_UUID_SIZE) == 0;
}

Read read_file_text(std::string_view text, const Key& key) {
  Reader r(text);
  std::array<char, 8> magic{};
  if (!r.get(magic) || magic != kMagic) return {CacheFile::Broken, {}, "it is not a pipeline cache file"};
  Key found;
  std::uint32_t program_size = 0;
  if (!r.get(found.vendor) || !r.get(found.device) || !r.get(found.driver) || !r.get(found.uuid) ||
      !r.get(program_size))
    return {CacheFile::Broken, {}, "its header is cut short"};
  const auto program = r.get_bytes(program_size);
  if (!program) return {CacheFile::Broken, {}, "its header is cut short"};
  found.program = *program;
  if (found != key)
    return {CacheFile::Foreign, {}, fmt::format("it was written for another driver or program version ({})", found.program)};
  std::uint64_t size = 0, sum = 0;
  if (!r.get(size) || !r.get(sum)) return {CacheFile::Broken, {}, "its header is cut short"};
  if (r.left() != size) return {CacheFile::Broken, {}, fmt::format("it holds {} bytes of data, not {}", r.left(), size)};
  const std::string_view data = *r.get_bytes(size);
  if (base::fnv1a64(data) != sum) return {CacheFile::Broken, {}, "its data does not match its checksum"};
  if (!data.empty() && !header_matches(data, key)) return {CacheFile::Broken, {}, "its driver header does not match"};
  return {CacheFile::Loaded, data, {}};
}

}  // namespace

std::expected<PipelineCache, Error> PipelineCache::open(const Device& device, std::filesystem::path file,
                                                        std::string program) {
  const std::shared_ptr<detail::DeviceImpl>& impl = device.impl();
  PipelineCache made;
  made.device_ = impl;
  made.file_ = std::move(file);
  made.program_ = std::move(program);
  const Key key = key_of(*impl->adapter, made.program_);

  std::optional<std::string> text = base::regular_file(made.file_) ? base::read_file(made.file_) : std::nullopt;
  Read read{CacheFile::Missing, {}, {}};
  if (text) read = read_file_text(*text, key);
  if (read.found == CacheFile::Broken || read.found == CacheFile::Foreign)
    base::log_info(fmt::format("pipeline cache {} ignored: {}", made.file_.string(), read.why));

  VkPipelineCacheCreateInfo ci{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
  ci.initialDataSize = read.data.size();
  ci.pInitialData = read.data.data();
  auto cache = std::make_shared<detail::PipelineCacheImpl>();
  cache->core = impl->core;
  if (VkResult r = vkCreatePipelineCache(impl->core->device, &ci, nullptr, &cache->cache); r != VK_SUCCESS)
    return std::unexpected(detail::vk_error("pipeline cache", r));
  made.impl_ = cache;
  made.found_ = read.found;
  made.saved_bytes_ = read.data.size();
  std::lock_guard lock(impl->cache_mutex);
  impl->pipeline_cache = std::move(cache);
  return made;
}

std::expected<void, std::string> PipelineCache::save() {
  VkDevice device = impl_->core->device;
  std::size_t size = 0;
  if (VkResult r = vkGetPipelineCacheData(device, impl_->cache, &size, nullptr); r != VK_SUCCESS)
    return std::unexpected(fmt::format("pipeline cache data: {}", detail::vk_result_text(r)));
  if (found_ == CacheFile::Loaded && size == saved_bytes_) return {};
  std::string data(size, '\0');
  // A pipeline built meanwhile on another thread leaves it out: what is given is whole (VK_INCOMPLETE).
  if (VkResult r = vkGetPipelineCacheData(device, impl_->cache, &size, data.data());
      r != VK_SUCCESS && r != VK_INCOMPLETE)
    return std::unexpected(fmt::format("pipeline cache data: {}", detail::vk_result_text(r)));
  data.resize(size);
  if (auto dirs = base::create_private_dirs(file_.parent_path()); !dirs) return dirs;
  if (auto written = base::write_file_atomic(file_, file_text(key_of(*device_->adapter, program_), data)); !written)
    return written;
  found_ = CacheFile::Loaded;
  saved_bytes_ = size;
  return {};
}

}  // namespace gpu
