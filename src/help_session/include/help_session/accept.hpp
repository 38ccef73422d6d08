#pragma once
// The session side of accepting a signed payload: the fingerprint and device
// id forms, and the outcomes of Core::check.
#include <string>
#include <string_view>
#include <variant>

#include "help_proto/records.hpp"

namespace help_session {

// 32 groups of two hex digits (either case) joined by ":".
bool fp_ok(std::string_view fp);

// The device id: SHA-256 of the device token, 64 lower-case hex digits.
std::string dev_of(std::string_view token);

// A verified payload that names the wrong "sid", "uid", "dev" or "fp".
struct Refused {
  std::string_view field;
};
// A message not to act on at all: unsigned, forged, or for another challenge.
struct Ignored {};

using Checked = std::variant<help_proto::Payload, Refused, Ignored>;

}  // namespace help_session
