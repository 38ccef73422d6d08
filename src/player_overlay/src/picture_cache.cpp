/*
 * Answers picture lookups from a table in memory and fills it through background loads. A link's
 * entry goes from loading to ready or failed, and a failed one may load again after its rest. A
 * load tries the local file first, then a download for links outside the gallery, and reports back
 * through finish. The table and its use counter are touched under the mutex, which is released
 * before a load is spawned or the ready callback runs.
 */
#include "player_overlay/picture_cache.hpp"

#include <algorithm>
#include <span>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "api/rules.hpp"
#include "player/pictures/decode.hpp"
#include "player_overlay/picture_disk.hpp"

namespace player_overlay {
namespace pictures = ::player::pictures;
namespace {

using stage_overlay::draw::Image;

std::optional<Image> decode_bytes(std::string_view bytes) {
  return pictures::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool digits_img(const std::string& name) {
  constexpr std::string_view kExtension = ".img";
  // A bare ".img" is refused here, since all_of would accept an empty run of digits.
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return false;
  return std::all_of(name.begin(), name.end() - kExtension.size(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::chrono::seconds retry_pause(std::uint32_t failures) {
  // Clamping to 1..6 before the shift keeps it in range for large counts. Three failures give 8 s;
  // six give 64, cut to 60.
  const std::uint32_t power = std::min<std::uint32_t>(std::max<std::uint32_t>(failures, 1), 6);
  return std::chrono::seconds(std::min<std::uint64_t>(std::uint64_t{1} << power, 60));
}

std::shared_ptr<Pictures> Pictures::make(Setup setup) {
  return std::shared_ptr<Pictures>(new Pictures(std::move(setup)));
}

std::optional<std::filesystem::path> Pictures::gallery_file(std::string_view link) const {
  if (!setup_.gallery) return std::nullopt;
  std::filesystem::path path(link);
  if (!digits_img(path.filename().string())) return std::nullopt;
  // The paths are compared as written, without touching the disk, so a file in a subfolder of the
  // gallery does not match.
  if (path.parent_path() != *setup_.gallery) return std::nullopt;
  return path;
}

bool Pictures::admitted(std::string_view link) const {
  if (link.size() > kMaxLinkBytes) return false;
  // The added slash stops a longer host name that merely begins with the base address from
  // matching.
  return api::stage_image_url_ok(link) || link.starts_with(setup_.api.base() + "/") || gallery_file(link);
}

std::optional<Image> Pictures::get(std::string_view link) {
  if (!admitted(link)) return std::nullopt;
  std::string key(link);
  {
    std::lock_guard lock(mutex_);
    ++tick_;
    // Carried into the loading entry so that another failure lengthens the rest instead of
    // starting the count again.
    std::uint32_t failures = 0;
    if (auto found = table_.find(key); found != table_.end()) {
      auto& entry = found->second;
      if (const auto* ready = std::get_if<pictures::Ready>(&entry.slot)) {
        entry.last_use = tick_;
        return ready->image;
      }
      if (std::holds_alternative<pictures::Loading>(entry.slot)) return std::nullopt;
      const auto& failed = std::get<pictures::Failed>(entry.slot);
      if (setup_.clock->now() - failed.at < retry_pause(failed.attempts)) return std::nullopt;
      failures = failed.attempts;
    }
    const auto loading = std::count_if(table_.begin(), table_.end(), [](const auto& item) {
      return std::holds_alternative<pictures::Loading>(item.second.slot);
    });
    // A link turned away here leaves no new entry, so a later lookup can start it.
    if (static_cast<std::size_t>(loading) >= kMaxLoads) return std::nullopt;
    // Marked as loading before the lock is released, so a second lookup cannot start the same
    // load.
    table_[key] = pictures::CacheEntry{tick_, pictures::Loading{failures}};
    pictures::trim(table_);
  }
  // The shared pointer keeps the cache alive until the load ends, and the link is passed by value
  // because the coroutine outlives this call.
  boost::asio::co_spawn(setup_.executor, load(shared_from_this(), std::move(key)), boost::asio::detached);
  return std::nullopt;
}

std::optional<Image> Pictures::read_local(const std::string& link) const {
  if (const auto file = gallery_file(link)) {
    const auto bytes = read_small_file(*file, kMaxPictureBytes);
    return bytes ? decode_bytes(*bytes) : std::nullopt;
  }
  if (const auto bytes = read_small_file(setup_.folder / (disk_name(link) + ".img"), kMaxPictureBytes))
    return decode_bytes(*bytes);
  return std::nullopt;
}

boost::asio::awaitable<void> Pictures::load(std::shared_ptr<Pictures> self, std::string link) {
  std::optional<Image> picture = self->read_local(link);
  // A cached file that does not decode also gets here and is downloaded anew. A gallery link never
  // is.
  if (!picture && !self->gallery_file(link)) {
    // No device token goes with a picture: the links point at other hosts too.
    auto fetched = co_await self->setup_.api.image(link, api::stage_image_url_ok, kMaxPictureBytes);
    if (fetched) {
      picture = decode_bytes(fetched->bytes);
      // Stored only after decoding, so an unreadable download does not reach the disk cache.
      if (picture) store_picture(self->setup_.folder, disk_name(link), fetched->bytes);
    }
  }
  self->finish(link, std::move(picture));
}

void Pictures::finish(const std::string& link, std::optional<Image> picture) {
  const bool loaded = picture.has_value();
  {
    std::lock_guard lock(mutex_);
    ++tick_;
    if (picture) {
      table_[link] = pictures::CacheEntry{tick_, pictures::Ready{std::move(*picture)}};
    } else {
      std::uint32_t failures = 0;
      // If the loading entry is gone, this failure counts as the first.
      if (auto found = table_.find(link); found != table_.end())
        if (const auto* loading = std::get_if<pictures::Loading>(&found->second.slot)) failures = loading->failures;
      table_[link] = pictures::CacheEntry{tick_, pictures::Failed{failures + 1, setup_.clock->now()}};
    }
    pictures::trim(table_);
  }
  // Called after the lock is released, so the callback may look up pictures without deadlock.
  if (loaded && setup_.ready) setup_.ready();
}

}  // namespace player_overlay
