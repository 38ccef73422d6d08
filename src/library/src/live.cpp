#include "library/live.hpp"

#include <span>

#include "api/rules.hpp"
#include "base/base64.hpp"
#include "library/batch.hpp"
#include "library/bounds.hpp"
#include "library/clip_cache.hpp"

namespace library {
std::string data_url(const api::Picture& picture) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(picture.bytes.data());
  return "data:" + picture.mime + ";base64," + base::base64_encode(std::span(data, picture.bytes.size()));
}

Outcome<std::string> live_avatar(Reach reach, std::string url) {
  auto picture = co_await reach.studio.api.image(std::move(url), api::stage_image_url_ok, kAvatarBytes);
  if (!picture) co_return std::unexpected(std::move(picture.error()));
  co_return data_url(*picture);
}

Outcome<std::vector<api::LiveGift>> live_gifts(Reach reach, std::vector<std::uint64_t> ids, LearnIcon learn) {
  auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto gifts = co_await reach.studio.api.live_gifts(std::move(*token), std::move(ids));
  if (!gifts) co_return std::unexpected(std::move(gifts.error()));
  for (const api::LiveGift& gift : *gifts) learn(gift.id, gift.iconUrl.value_or(""));
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  co_return co_await gift_icons(reach.studio.api, *folder, std::move(*gifts));
}

boost::asio::awaitable<std::vector<api::LiveGift>> gift_icons(api::Api api, std::filesystem::path folder,
                                                              std::vector<api::LiveGift> gifts) {
  const auto found = co_await batch::run<api::LiveGift>(&fetch_gift_icon, api, folder, gifts, kIconTimeLimit);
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
