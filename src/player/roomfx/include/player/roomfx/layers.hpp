#pragma once
// The checks that turn each layer of pack.json into its loaded form, and the
// value readers they share. Each gives its result or the message of the first
// rule broken (texts as the streamer sees them, without a trailing full stop).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "player/roomfx/pack.hpp"

namespace player::roomfx {

// Reads a file of the pack by its path as pack.json writes it: the path rule,
// then the file, which may not lead out of the pack folder either.
using FileReader = std::function<std::expected<std::string, std::string>(std::string_view path)>;

std::expected<GradeLayer, std::string> grade_layer(const json::Value& entry, std::uint64_t pack_ms,
                                                   const FileReader& files);
std::expected<SpriteLayer, std::string> sprite_layer(const json::Value& entry, const FileReader& files);
std::expected<LinesLayer, std::string> lines_layer(const json::Value& entry);
std::expected<ClipLayer, std::string> clip_layer(const json::Value& entry);
std::expected<FillLayer, std::string> fill_layer(const json::Value& entry);

// Cube LUT text to a table of bytes.
std::expected<Lut, std::string> parse_cube(std::string_view text);

// "RRGGBB" with an optional leading "#" to a colour of fractions; nothing
// when no text was given; "{word} color {text}" when it does not read.
std::expected<std::optional<Rgb>, std::string> hex(const std::optional<std::string>& text, std::string_view word);

// The path rule: not empty, and every component a plain name (no leading
// "/", no "..", no leading "."); "path {} leaves the pack" otherwise.
std::expected<std::filesystem::path, std::string> inside(std::string_view path);

// The message of a path that breaks the rule or would lead out of the pack.
std::string leaves_the_pack(std::string_view path);

}  // namespace player::roomfx
