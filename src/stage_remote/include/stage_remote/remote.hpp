#pragma once
// The stage settings the web service keeps for the account. Its reader skips
// keys it does not have, refuses a repeated key and also takes the array form.
#include <cstdint>
#include <optional>

#include "json/record.hpp"
#include "json/value.hpp"

namespace stage_remote {

// The mark of the last settings change made by remote support.
struct SupportMark {
  std::uint64_t rev = 0;
};

struct Remote {
  std::optional<json::Value> settings;  // none when the account has none
  std::uint64_t rev = 0;
  std::optional<SupportMark> support;
};

}  // namespace stage_remote
template <>
inline constexpr auto json::shape<stage_remote::SupportMark> =
    json::record("SupportMark", json::field("rev", &stage_remote::SupportMark::rev).required()).ignore_unknown();

template <>
inline constexpr auto json::shape<stage_remote::Remote> =
    json::record("Remote", json::field("settings", &stage_remote::Remote::settings),
                 json::field("rev", &stage_remote::Remote::rev).required(), json::field("support", &stage_remote::Remote::support))
        .ignore_unknown();
