#pragma once
// A picture loader as the renderer's: sample links are answered with their
// portrait at one size; anything else is not found (nothing is fetched here).
#include <cstdint>
#include <optional>
#include <string_view>

#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/frame.hpp"
#include "stage_overlay/sample.hpp"

namespace stage_overlay::testing {

inline PictureLookup sample_loader(std::int32_t size = 256) {
  return [size](std::string_view link) -> std::optional<draw::Image> {
    if (!sample::sample_number(link)) return std::nullopt;
    auto rgba = sample::sample_photo(link, size);
    if (!rgba) return std::nullopt;
    const auto side = static_cast<std::uint32_t>(size);
    return draw::Image::from_rgba(side, side, std::move(*rgba));
  };
}

}  // namespace stage_overlay::testing
