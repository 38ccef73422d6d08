#pragma once
// The fake media host of the stage tests: https on loopback under the real
// media host's name, and catalogues written as the host would serve them.
#include <openssl/sha.h>

#include <string>
#include <vector>

#include "api/testing/fake_service.hpp"
#include "stage/catalog.hpp"

namespace stage::testing {

inline constexpr const char* kMediaHost = "media.zarnell.app";
// The path of the media base on the host.
inline const std::string kBasePath = "/battles-media/ai-studio/stage/";

inline std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

// A catalogue item for `bytes` served at `path` below the media base.
inline Item item_for(const std::string& id, const std::string& path, const std::string& bytes) {
  return Item{id, "Item " + id, media_base() + path, media_base() + "thumbs/" + id + ".jpg", sha256_hex(bytes),
              bytes.size()};
}

inline std::string item_json(const Item& item) {
  return R"({"id":")" + item.id + R"(","name":")" + item.name + R"(","url":")" + item.url + R"(","thumb":")" +
         item.thumb + R"(","sha256":")" + item.sha256 + R"(","size":)" + std::to_string(item.size) + "}";
}

inline std::string list_json(const std::vector<Item>& items) {
  std::string text = "[";
  for (const Item& item : items) text += (text.size() > 1 ? "," : "") + item_json(item);
  return text + "]";
}

inline std::string catalog_json(const std::vector<Item>& loops, const std::vector<Item>& worlds = {}) {
  return R"({"v":1,"loops":)" + list_json(loops) + R"(,"worlds":)" + list_json(worlds) + R"(,"designs":[]})";
}

// Answers `path` below the media base with `bytes` and `status`.
inline api::testing::Route serve(std::string bytes, int status = 200) {
  return [bytes, status](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(bytes, "application/octet-stream");
  };
}

}  // namespace stage::testing
