#pragma once
// The overlay layout a widget is drawn from, the gift strip's pictures and
// the props the widget reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "player/scene/widget.hpp"
#include "stage_overlay/render.hpp"

namespace player::scene {

using StripPictures = std::vector<std::optional<stage_overlay::draw::Image>>;

// A JSON number of any form, <= 0 as 0, truncated (saturating); anything else counts as absent.
std::optional<std::uint64_t> number_prop(const json::Object& props, std::string_view name);
const json::String* text_prop(const json::Object& props, std::string_view name);
// "#" and six hexadecimal digits.
bool valid_colour(std::string_view text);
// "lines" of a chat widget within 1..12 (default 6).
std::size_t chat_lines(const json::Object& props);

// The pictures of the last "count" gifts, oldest first, taken from `cache` or
// read and decoded into it; a picture that cannot be had is missing.
StripPictures gift_strip(const Feed& tally, const json::Object& props, GiftPictures& cache);
// The strip picture a "g<n>.png" link names, if present.
std::optional<stage_overlay::draw::Image> strip_picture(const StripPictures& strip, std::string_view link);

// The layout document of one drawing: "v", "canvas" and the widget's elements.
json::Value layout_document(std::string_view kind, const json::Object& props, const std::string& signature,
                            const std::string& color, PixelSize size, std::size_t strip_size);

}  // namespace player::scene
