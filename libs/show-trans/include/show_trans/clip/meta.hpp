#pragma once
// The description of one stinger source folder: its "meta.json".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace show_trans::clip {

struct Meta {
  std::string id;
  std::string kind;    // "accent" in any ASCII case makes an accent clip
  std::string source;  // accepted, not used
  std::uint32_t fps = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frames = 0;
  std::uint32_t length_ms = 0;  // 0: worked out from the frame count
  std::uint32_t cover_frame = 0;
  std::uint32_t cover_end_frame = 0;
  std::optional<std::uint32_t> cover_ms;  // null counts as absent
  std::vector<std::string> reasons;
  std::vector<std::string> mood;
  std::string style;
  json::Value cover_assist;  // accepted, not used
  json::Value params;        // accepted, not used
};

// Reads "meta.json" of `folder`: unknown keys ignored, a repeated key refused,
// only white space after the object. Errors are "{meta.json path}: {text}".
std::expected<Meta, std::string> read_meta(const std::filesystem::path& folder);

}  // namespace show_trans::clip

template <>
inline constexpr auto json::shape<show_trans::clip::Meta> = json::record(
    "Meta", json::field("id", &show_trans::clip::Meta::id).required(),
    json::field("kind", &show_trans::clip::Meta::kind), json::field("source", &show_trans::clip::Meta::source),
    json::field("fps", &show_trans::clip::Meta::fps).required(),
    json::field("width", &show_trans::clip::Meta::width).required(),
    json::field("height", &show_trans::clip::Meta::height).required(),
    json::field("frames", &show_trans::clip::Meta::frames).required(),
    json::field("length_ms", &show_trans::clip::Meta::length_ms),
    json::field("cover_frame", &show_trans::clip::Meta::cover_frame),
    json::field("cover_end_frame", &show_trans::clip::Meta::cover_end_frame),
    json::field("cover_ms", &show_trans::clip::Meta::cover_ms),
    json::field("reasons", &show_trans::clip::Meta::reasons), json::field("mood", &show_trans::clip::Meta::mood),
    json::field("style", &show_trans::clip::Meta::style),
    json::field("cover_assist", &show_trans::clip::Meta::cover_assist),
    json::field("params", &show_trans::clip::Meta::params))
    .ignore_unknown()
    .objects_only();
