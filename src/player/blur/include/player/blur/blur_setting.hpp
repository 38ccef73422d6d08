#pragma once
// The stored blur switch of the camera set-up, {"on": bool}. It changes no
// frame: the set-up stores it, reports it and marks it as not available.
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace player::blur {

struct Blur {
  bool on = false;
  bool operator==(const Blur&) const = default;
};

}  // namespace player::blur

// A missing "on" is false and other keys are skipped; setup.json may also hold
// the flag as the only element of an array (an empty array is false).
template <>
inline constexpr auto json::shape<player::blur::Blur> =
    json::record("Blur", json::field("on", &player::blur::Blur::on)).ignore_unknown();
