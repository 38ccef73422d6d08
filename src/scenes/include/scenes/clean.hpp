#pragma once
// Cleaning: every scene list the store reads or writes is brought within the
// limits the compose loop and the editor rely on. Cleaning never fails; what
// cannot be mended is dropped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/value.hpp"
#include "scenes/scene.hpp"

namespace scenes {

inline constexpr std::size_t kMaxScenes = 50;
inline constexpr std::size_t kMaxItems = 64;  // in one scene
inline constexpr std::size_t kMaxIdLength = 64;
inline constexpr std::size_t kMaxNameLength = 80;     // Unicode scalar values
inline constexpr std::size_t kMaxStringLength = 2048;  // Unicode scalar values, in props and extra values
inline constexpr std::uint8_t kMaxValueDepth = 4;      // arrays and objects below this depth become null

// The item kinds the studio knows.
inline constexpr std::array<std::string_view, 15> kItemKinds = {
    "gif",   "text",  "goal",  "chat",   "image",  "video",  "likes",    "gifts",
    "clock", "stage", "world", "screen", "window", "camera", "followers"};

// 1 to 64 characters, each an ASCII letter, digit, "-" or "_".
bool valid_id(std::string_view id);

// Drops scenes with an invalid or repeated id and keeps the first 50; cuts
// each name to 80 characters, cleans the extra values and the items (invalid
// ids, unknown kinds and repeated ids dropped, the first 64 kept, each through
// `clean_item`).
SceneList clean(SceneList list);

// Clamps the geometry (non-finite x, y, rot to 0 and w, h to 0.25; x, y to
// -1..2, w, h to 0.01..4, rot to -360..360), cleans the props and extra
// values, and blanks a "path" prop that is not the absolute path of an
// existing regular file.
Item clean_item(Item item);

// The value rule at `depth`: strings cut to 2048 characters; arrays and
// objects cleaned member by member one level deeper, or null from depth 4 on.
void clean_value(json::Value& value, std::uint8_t depth);

}  // namespace scenes
