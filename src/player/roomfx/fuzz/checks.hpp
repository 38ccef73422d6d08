#pragma once
// What the room-effect fuzz target holds for any input: the first byte picks
// the reader (even: pack.json, odd: a Cube LUT), the rest is its text. The
// pack's files all read as the rest again, so that its tables, pictures and
// lines go through their checks too. Gives "" or what broke.
#include <string>
#include <string_view>

#include "json/read.hpp"
#include "player/roomfx/load.hpp"

namespace roomfx_fuzz {

inline std::string check(std::string_view input) {
  using namespace player::roomfx;
  if (input.empty()) return "";
  const bool cube = input.front() & 1;
  const std::string_view text = input.substr(1);
  if (cube) {
    const auto lut = parse_cube(text);
    if (lut && lut->rgba.size() != std::size_t{lut->size} * lut->size * lut->size * 4) return "table of the wrong size";
    if (lut && (lut->size < 2 || lut->size > 64)) return "table size out of range";
    return "";
  }
  const auto record = json::read<raw::Pack>(text);
  if (!record) return record.error().message.empty() ? "JSON error without a message" : "";
  const FileReader files = [&](std::string_view path) -> std::expected<std::string, std::string> {
    auto relative = inside(path);
    if (!relative) return std::unexpected(relative.error());
    return std::string(text);
  };
  const auto pack = parse(*record, "fuzz.fxpack", files);
  if (!pack) return pack.error().empty() ? "refusal without a message" : "";
  if (pack->layers.size() > 8 || pack->cam.size() > 64) return "limits not kept";
  for (const Layer& layer : pack->layers) {
    if (const auto* lines = std::get_if<LinesLayer>(&layer)) {
      for (const std::uint64_t t : {0ull, 500ull, ~0ull})
        if (lines->ends_at(t).size() != lines->to.size()) return "line ends do not match the lines";
    }
  }
  return "";
}

}  // namespace roomfx_fuzz
