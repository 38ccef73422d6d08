#pragma once
// Poster faces of video keys, kept by video id in the runner's face cache.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "streamdeck/face.hpp"

namespace streamdeck {

using FaceCache = std::unordered_map<std::string, face::Pixels>;
// The stored poster picture of a video; nothing when it has none.
using PosterHook = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& video)>;
// Whether a clip file plays without a key; empty: every clip is keyed.
using UnkeyedHook = std::function<bool(const std::filesystem::path& clip)>;

inline constexpr std::size_t kMostCachedFaces = 256;

// The poster face of a video at key size `n`: from the cache, or drawn from
// the poster (keyed unless `unkeyed` says the clip plays without keying) and cached. A video
// without a usable poster gives nothing and is tried again next time; a full
// cache is emptied before a new face goes in.
std::optional<face::Pixels> cached_poster(FaceCache& cache, const PosterHook& poster, const UnkeyedHook& unkeyed,
                                          const std::string& video, std::uint32_t n);

}  // namespace streamdeck
