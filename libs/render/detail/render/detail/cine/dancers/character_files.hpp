#pragma once
// The stage characters' files read from disk: character models, animation
// clips and dance packs, each read whole under its cap and decoded with its
// reader. An error is "{path}: {reason}".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "character/clip.hpp"
#include "character/dance/library.hpp"
#include "character/format.hpp"

namespace render::cine::dancers {

// About 3 million points at 20 bytes each; the stage's characters hold about
// 50,000 (some 1 MB).
inline constexpr std::uint64_t kCharacterFileCap = 64ull << 20;
// A frame of 255 bones is 2,052 bytes: over 30,000 such frames, or an hour of
// 64 bones at 30 frames a second.
inline constexpr std::uint64_t kClipFileCap = 64ull << 20;
// The stage's one pack of many takes: hours of 64 tracked bones at 30 frames
// a second (391 bytes a frame).
inline constexpr std::uint64_t kDancePackFileCap = 128ull << 20;

std::expected<character::format::CharacterModel, std::string> read_character(const std::filesystem::path& path);
std::expected<character::clip::DecodedClip, std::string> read_clip(const std::filesystem::path& path);
std::expected<character::dance::Library, std::string> read_dance_pack(const std::filesystem::path& path);

}  // namespace render::cine::dancers
