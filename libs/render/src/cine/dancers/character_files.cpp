/*
 * Reads characters, motion clips and dance packs from disk into decoded values. Each public reader
 * passes its own size cap, decoder and error formatter to one shared template, which loads the
 * bytes, decodes them and turns a failure of either step into a string. Nothing is kept between
 * calls.
 */
#include "render/detail/cine/dancers/character_files.hpp"

#include <fmt/format.h>

#include <span>

#include "base/read_capped.hpp"
#include "character/dance/pack.hpp"

namespace render::cine::dancers {
namespace {

// The file's bytes decoded by `read`, whose error `text` turns into words.
template <typename Read, typename Text>
auto decoded(const std::filesystem::path& path, std::uint64_t cap, Read read, Text text)
    -> std::expected<typename decltype(read(std::span<const std::byte>()))::value_type, std::string> {
  const auto bytes = base::read_capped(path, cap);
  if (!bytes) return std::unexpected(bytes.error().about(path));
  // The bytes are freed on return, so what `read` gives back must not refer to them.
  auto value = read(std::as_bytes(std::span(*bytes)));
  if (!value) return std::unexpected(fmt::format("{}: {}", path.string(), text(value.error())));
  // `*value` is not a plain local name, so without the move the decoded value would be copied.
  return std::move(*value);
}

}  // namespace

std::expected<character::format::CharacterModel, std::string> read_character(const std::filesystem::path& path) {
  return decoded(path, kCharacterFileCap, character::format::read,
                 [](const character::format::FormatError& error) { return error.display(); });
}

std::expected<character::clip::DecodedClip, std::string> read_clip(const std::filesystem::path& path) {
  return decoded(path, kClipFileCap, character::clip::read,
                 [](const character::clip::ClipError& error) { return error.display(); });
}

std::expected<character::dance::Library, std::string> read_dance_pack(const std::filesystem::path& path) {
  // The pack decoder already reports its errors as strings, so they pass through unchanged.
  return decoded(path, kDancePackFileCap, character::dance::pack::read, [](const std::string& error) { return error; });
}

}  // namespace render::cine::dancers
