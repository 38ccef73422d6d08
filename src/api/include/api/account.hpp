#pragma once
// The account API's records: the account view read from the service's
// account replies, and what a TikTok sign-in is for.
#include <cstdint>
#include <optional>
#include <string>

#include "json/record.hpp"
#include "json/value.hpp"

namespace api {

// The account API's paths begin with this.
inline constexpr std::string_view kAccountPrefix = "/app/znq/v1";

// The TikTok account linked to the service's account.
struct TiktokLink {
  std::optional<std::string> username;
  std::optional<std::string> avatar_url;
  bool operator==(const TiktokLink&) const = default;
};

// Switches of experimental features of the account.
struct Labs {
  bool roomfx = false;  // room effects
  bool stage = false;   // the stage show features (show link, show output)
  bool operator==(const Labs&) const = default;
};

// The account as the service's reply describes it.
struct Me {
  std::optional<std::string> email;
  std::optional<TiktokLink> tiktok;
  bool is_admin = false;
  bool live_captions = false;
  bool phone_send = false;
  Labs labs;
  bool upload = false;
  bool operator==(const Me&) const = default;
};

// The view of a reply: none without an "account" object. A value of another
// JSON type counts as absent (texts) or false (switches); a "tiktok" whose
// "username" or "avatarUrl" is neither text nor null is no link at all.
std::optional<Me> account_view(const std::optional<json::Value>& reply);

// What a TikTok sign-in is for, from the command's "mode" (exact case):
// "signin" signs in, "replace" replaces the linked account, anything else
// (or none) links one.
enum class TiktokMode : std::uint8_t { Link, SignIn, Replace };
TiktokMode tiktok_mode(const std::optional<std::string>& mode);

}  // namespace api

template <>
inline constexpr auto json::shape<api::TiktokLink> =
    json::record("TiktokLink", json::field("username", &api::TiktokLink::username).null_when_none(),
                 json::field("avatarUrl", &api::TiktokLink::avatar_url).null_when_none())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::Labs> =
    json::record("Labs", json::field("roomfx", &api::Labs::roomfx), json::field("stage", &api::Labs::stage))
        .ignore_unknown()
        .objects_only();
