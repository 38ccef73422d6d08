#include "library/live.hpp"

#include "api/rules.hpp"
#include "library/batch.hpp"
#include "library/bounds.hpp"
#include "library/clip_cache.hpp"
#include "library/photo.hpp"

namespace library {

Outcome<std::string> live_avatar(Reach reach, std::string url) { return photo(reach.studio.api, std::move(url)); }

Outcome<std::vector<api::LiveGift>> live_gifts(Reach reach, std::vector<std::uint64_t> ids, LearnIcon learn) {
  auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto gifts = co_await reach.studio.api.live_gifts(std::move(*token), std::move(ids));
  if (!gifts) co_return std::unexpected(std::move(gifts.error()));
  for (const api::LiveGift& gift : *gifts) learn(gift.id, gift.iconUrl.value_or(""));
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  co_return co_await gift_icons(reach.studio.api, *folder, std::move(*gifts), reach.studio.side_file_locks);
}

boost::asio::awaitable<std::vector<api::LiveGift>> gift_icons(api::Api api, std::filesystem::path folder,
                                                              std::vector<api::LiveGift> gifts,
                                                              shell::KeyedLock& side_file_locks) {
  const auto found =
      co_await batch::run<api::LiveGift>(&fetch_gift_icon, api, folder, gifts, kIconTimeLimit, side_file_locks);
  evict(folder, kKeptIcons, "icon");
  for (std::size_t i = 0; i < gifts.size(); ++i)
    gifts[i].iconPath = found[i] ? std::optional(path_text(*found[i])) : std::nullopt;
  co_return gifts;
}

Outcome<api::LiveQueued> live_generate(Reach reach, api::LiveGenerate request) {
  auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto queued = co_await reach.studio.api.live_generate(std::move(*token), std::move(request));
  if (queued) {
    reach.studio.fresh_job.store(true);  // before the wake: the watcher never wakes without it
    reach.studio.wake_up.notify();
  }
  co_return queued;
}

Outcome<std::optional<api::Gifter>> live_gifter(Reach reach, std::string tiktok_user_id,
                                                std::optional<std::string> handle) {
  auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(std::move(token.error()));
  co_return co_await reach.studio.api.live_gifter(std::move(*token), std::move(tiktok_user_id), std::move(handle));
}

Outcome<api::LiveStatus> live_status(Reach reach, std::string handle) {
  auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(std::move(token.error()));
  co_return co_await reach.studio.api.live_status(std::move(*token), std::move(handle));
}

Outcome<api::LiveConnect> live_connect(Reach reach, std::optional<std::string> handle) {
  auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(std::move(token.error()));
  co_return co_await reach.studio.api.live_connect(std::move(*token), std::move(handle));
}

}  // namespace library
