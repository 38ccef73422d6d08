#include "library/photo.hpp"

#include <span>
#include <utility>

#include "api/rules.hpp"
#include "base/base64.hpp"

namespace library {

std::string data_url(const api::Picture& picture) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.bytes.data());
  return "data:" + picture.mime + ";base64," + base::base64_encode(std::span(bytes, picture.bytes.size()));
}

Outcome<std::string> photo(api::Api api, std::string url) {
  auto picture = co_await api.image(std::move(url), api::stage_image_url_ok, kPhotoBytes);
  if (!picture) co_return std::unexpected(std::move(picture.error()));
  co_return data_url(*picture);
}

}  // namespace library
