#pragma once
// The power editor's still pictures of the card designs, and their names.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace powers {

struct DesignName {
  std::string id;
  std::string name;
  friend bool operator==(const DesignName&, const DesignName&) = default;
};

// The six card designs, in the designs' order.
std::vector<DesignName> power_designs();

// A 256 x 256 PNG of the design in the middle of a four-second card, as a
// "data:image/png;base64," URL; none for an unknown design or when the PNG
// cannot be made.
std::optional<std::string> power_card(const std::string& design);

// Premultiplied pixels back to straight alpha, rounding; fully transparent and
// opaque pixels stay as they are.
void unpremultiply(std::span<std::uint8_t> rgba);

}  // namespace powers

template <>
inline constexpr auto json::shape<powers::DesignName> = json::record("DesignName",
                                                                     json::field("id", &powers::DesignName::id),
                                                                     json::field("name", &powers::DesignName::name));
