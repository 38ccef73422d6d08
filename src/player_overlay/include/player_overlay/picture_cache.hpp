#pragma once
// The camera overlay's pictures by link: answered from memory at once, else
// loaded in the background (a local gift icon, the disk cache, or a download)
// while the caller is told there is none yet. A finished load runs the ready
// callback, so the overlay paints again with the picture.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/api.hpp"
#include "base/clock.hpp"
#include "player/pictures/cache_table.hpp"
#include "stage_overlay/draw/image.hpp"

namespace player_overlay {

inline constexpr std::size_t kMaxLinkBytes = 1024;
inline constexpr std::size_t kMaxLoads = 8;
inline constexpr std::size_t kDiskFiles = 300;
inline constexpr std::uint64_t kMaxPictureBytes = 2 * 1024 * 1024;  // a file read or a download

// How long a link that failed `failures` times rests: 2, 4, 8, 16, 32, then 60 s.
std::chrono::seconds retry_pause(std::uint32_t failures);

class Pictures : public std::enable_shared_from_this<Pictures> {
 public:
  struct Setup {
    std::filesystem::path folder;                  // the disk cache
    api::Api api;                                  // downloads, and the base address links may sit under
    std::optional<std::filesystem::path> gallery;  // local gift icons "{digits}.img"
    std::function<void()> ready;                   // after a picture loaded, no lock held
    boost::asio::any_io_executor executor;         // where loads run
    std::shared_ptr<base::Clock> clock = base::system_clock();  // a failed link's rest
  };

  static std::shared_ptr<Pictures> make(Setup setup);

  // The picture when it is in memory; otherwise none, after starting its load
  // when the link is admitted, not loading nor resting, and fewer than
  // kMaxLoads loads run. Never waits for a load.
  std::optional<stage_overlay::draw::Image> get(std::string_view link);

  // The link as a path when it names "{digits}.img" directly in the gallery.
  std::optional<std::filesystem::path> gallery_file(std::string_view link) const;

 private:
  explicit Pictures(Setup setup) : setup_(std::move(setup)) {}

  bool admitted(std::string_view link) const;
  static boost::asio::awaitable<void> load(std::shared_ptr<Pictures> self, std::string link);
  std::optional<stage_overlay::draw::Image> read_local(const std::string& link) const;
  void finish(const std::string& link, std::optional<stage_overlay::draw::Image> picture);

  const Setup setup_;
  std::mutex mutex_;
  std::uint64_t tick_ = 0;  // guarded by mutex_
  player::pictures::CacheTable table_;        // guarded by mutex_
};

}  // namespace player_overlay
