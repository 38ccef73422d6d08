#pragma once
// The live records: the web service's answers about live connections,
// gifters and gifts, and the request to generate a clip for a gifter. Their
// readers refuse a repeated key, so their JSON is parsed keeping repeats
// (json::kBufferedTree) before it is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace api {

struct LiveConnect {
  std::string uniqueId;
  std::string url;  // the live socket address
  std::uint64_t expiresAt = 0;
  std::uint64_t serverNow = 0;
  bool linked = false;
  std::optional<std::string> ownerUserId;
  std::string body() &&;
};

struct LiveStatus {
  std::string uniqueId;
  bool isLive = false;
  std::optional<std::string> roomId;
  std::string body() &&;
};

// The clip the web service knows for a gifter.
struct Gifter {
  std::string tiktokUserId;
  std::string uniqueId;
  std::string jobId;
  std::string status;
  std::optional<std::string> thumbnailUrl;
  std::string matchedBy;
};

// The gifter's clip as the front end receives it: null when there is none.
std::string gifter_body(std::optional<Gifter> gifter);

// The request to generate a clip for a gifter.
struct LiveGenerate {
  std::string tiktokUserId;
  std::string uniqueId;
  std::optional<std::string> nickname;
  std::string avatarUrl;
  std::optional<bool> newVideo;
  json::Value to_value() const;  // the body sent to the web service
};

struct LiveQueued {
  std::string id;
  std::string status;
  bool reused = false;
  std::optional<std::string> matchedBy;
  std::string body() &&;
};

struct LiveGift {
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::string> iconUrl;
  std::uint64_t diamonds = 0;
  std::optional<std::string> iconPath;  // the icon file on this computer; never taken from the web service
};

std::string gifts_body(std::vector<LiveGift> gifts);

struct RecentGifter {
  std::string uniqueId;
  std::string displayName;
  std::optional<std::string> avatar;
};

// A path of this computer that an answer never sets: its value is skipped.
struct LocalOnly {
  template <class Source>
  bool read(Source& source, std::optional<std::string>&) const {
    return source.skip();
  }
  json::Value to_value(const std::optional<std::string>& path) const { return path ? json::Value(*path) : json::Value(); }
};

}  // namespace api

template <>
inline constexpr auto json::shape<api::LiveConnect> =
    json::record("LiveConnect", json::field("uniqueId", &api::LiveConnect::uniqueId).required(),
                 json::field("url", &api::LiveConnect::url).required(),
                 json::field("expiresAt", &api::LiveConnect::expiresAt).required(),
                 json::field("serverNow", &api::LiveConnect::serverNow).required(),
                 json::field("linked", &api::LiveConnect::linked), json::field("ownerUserId", &api::LiveConnect::ownerUserId))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::LiveStatus> =
    json::record("LiveStatus", json::field("uniqueId", &api::LiveStatus::uniqueId).required(),
                 json::field("isLive", &api::LiveStatus::isLive).required(),
                 json::field("roomId", &api::LiveStatus::roomId).null_when_none())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::Gifter> =
    json::record("Gifter", json::field("tiktokUserId", &api::Gifter::tiktokUserId).required(),
                 json::field("uniqueId", &api::Gifter::uniqueId).required(),
                 json::field("jobId", &api::Gifter::jobId).required(), json::field("status", &api::Gifter::status).required(),
                 json::field("thumbnailUrl", &api::Gifter::thumbnailUrl).null_when_none(),
                 json::field("matchedBy", &api::Gifter::matchedBy).required())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::LiveGenerate> =
    json::record("LiveGenerate", json::field("tiktokUserId", &api::LiveGenerate::tiktokUserId).required(),
                 json::field("uniqueId", &api::LiveGenerate::uniqueId).required(),
                 json::field("nickname", &api::LiveGenerate::nickname),
                 json::field("avatarUrl", &api::LiveGenerate::avatarUrl).required(),
                 json::field("newVideo", &api::LiveGenerate::newVideo))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::LiveQueued> =
    json::record("LiveQueued", json::field("id", &api::LiveQueued::id).required(),
                 json::field("status", &api::LiveQueued::status).required(), json::field("reused", &api::LiveQueued::reused),
                 json::field("matchedBy", &api::LiveQueued::matchedBy).null_when_none())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::LiveGift> =
    json::record("LiveGift", json::field("id", &api::LiveGift::id).required(),
                 json::field("name", &api::LiveGift::name).required(),
                 json::field("iconUrl", &api::LiveGift::iconUrl).null_when_none(),
                 json::field("diamonds", &api::LiveGift::diamonds).required(),
                 json::field("iconPath", &api::LiveGift::iconPath, api::LocalOnly{}).null_when_none())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::RecentGifter> =
    json::record("RecentGifter", json::field("uniqueId", &api::RecentGifter::uniqueId).required(),
                 json::field("displayName", &api::RecentGifter::displayName),
                 json::field("avatar", &api::RecentGifter::avatar))
        .ignore_unknown()
        .objects_only();
