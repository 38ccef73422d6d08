#pragma once
// The set-up tests' pure parts: the sample battle, the clip to play, and the
// picture comparison.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "stage_battle/battle.hpp"
#include "tls_test/kinds.hpp"

namespace tls_test {

// The sample battle of the "gift" and "battle" tests, ending a minute after
// `now_ms`; only the active "gift" battle carries the sample gift.
stage_battle::BattleState sample(TestKind kind, bool active, double now_ms);

// The newest ".mp4" (exactly so: "MP4" is no clip) of `folder` by modification
// time; an unreadable time ranks last, among equal times the one listed later
// wins. None when the folder cannot be read or holds none.
std::optional<std::filesystem::path> newest_clip(const std::filesystem::path& folder);

// A picture of 4 bytes a pixel, the first three colour channels.
struct Capture {
  std::span<const std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Whether the picture changed: more than 0.5 % of the pixels differ by 25 or
// more in a colour channel. Null when a capture is missing, the sizes differ
// or they are empty. No capture source exists, so the tests pass none.
std::optional<bool> changed(const std::optional<Capture>& before, const std::optional<Capture>& after);

}  // namespace tls_test
