#pragma once
// The stage settings the web service keeps for the account. Its reader skips
// keys it does not have, refuses a repeated key and also takes the array form.
#include <cstdint>
#include <optional>

#include "json/record.hpp"
#include "json/value.hpp"

namespace stage::remote {

// The mark of the last settings change made by remote support.
struct SupportMark {
  std::uint64_t rev = 0;
};

struct Remote {
  std::optional<json::Value> settings;  // none when the account has none
  std::uint64_t rev = 0;
  std::optional<SupportMark> support;
};

}  // namespace stage::remote
template <>
inline constexpr auto json::shape<stage::remote::SupportMark> =
    json::record("SupportMark", json::field("rev", &stage::remote::SupportMark::rev).required()).ignore_unknown();

template <>
inline constexpr auto json::shape<stage::remote::Remote> =
    json::record("Remote", json::field("settings", &stage::remote::Remote::settings),
                 json::field("rev", &stage::remote::Remote::rev).required(), json::field("support", &stage::remote::Remote::support))
        .ignore_unknown();
