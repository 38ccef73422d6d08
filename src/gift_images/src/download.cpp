#include <fstream>
#include <span>

#include "api/rules.hpp"
#include "gift_images/store.hpp"
#include "library/bounds.hpp"
#include "player/pictures/decode.hpp"

namespace gift_images {
namespace {

namespace fs = std::filesystem;

bool write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

bool decodes(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return player::pictures::decode(std::span(data, bytes.size())).has_value();
}

}  // namespace

boost::asio::awaitable<void> GiftImages::fetch(api::Api api, std::string token, std::vector<std::uint64_t> ids) {
  std::erase_if(ids, [this](std::uint64_t id) { return stored(id); });
  if (ids.empty()) co_return;
  if (auto gifts = co_await api.live_gifts(std::move(token), ids))
    for (const api::LiveGift& gift : *gifts) learn(gift.id, gift.iconUrl.value_or(""));
  for (const std::uint64_t id : ids)
    if (auto url = learned(id)) co_await download(api, std::move(*url), id);
}

boost::asio::awaitable<bool> GiftImages::download(api::Api api, std::string url, std::uint64_t id) {
  auto picture = co_await api.image(std::move(url), api::stage_image_url_ok, kPictureBytes);
  if (!picture || !decodes(picture->bytes)) co_return false;
  std::error_code error;
  fs::create_directories(dir_, error);
  if (error) co_return false;

  bool placed = false;
  {
    const auto held = co_await writers_.lock(std::to_string(id));
    const fs::path part = dir_ / (std::to_string(id) + ".part");
    if (write_bytes(part, picture->bytes)) {
      fs::rename(part, file_of(id), error);
      placed = !error;
    }
    fs::remove(part, error);
  }
  library::evict(dir_, kKeptPictures, "img");
  co_return placed;
}

}  // namespace gift_images
