#pragma once
// The camera overlay's first two layers: the stage's camera layout with the
// battle and the track now playing, and the visual of the power now playing.
#include <cstdint>
#include <optional>
#include <vector>

#include "json/value.hpp"
#include "powers/effect.hpp"
#include "powers/show.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/frame.hpp"
#include "vcam_core/frame.hpp"

namespace player_overlay {

inline constexpr std::uint32_t kWidth = vcam_core::kOutputSize.width;
inline constexpr std::uint32_t kHeight = vcam_core::kOutputSize.height;
inline constexpr std::size_t kCanvasBytes = std::size_t{kWidth} * kHeight * 4;  // 8,294,400

struct Model {
  std::optional<stage_overlay::model::BattleState> battle;
  stage_overlay::model::OverlayLayout layout;  // its canvas is the overlay's
  std::optional<stage_overlay::model::NowPlaying> now_playing;
};

// The stage's "camera" value read as a camera overlay; none unless it is an
// enabled one.
std::optional<Model> input(const json::Value& camera, const std::optional<stage_overlay::model::BattleState>& battle,
                           const std::optional<stage_overlay::model::NowPlaying>& now_playing);

// The layout of the "camera" value whether it is enabled or not.
std::optional<stage_overlay::model::OverlayLayout> camera_layout(const json::Value& camera);

// Paints the layout with its battle, then the power visual, into `canvas`:
// empty when nothing shows, else kCanvasBytes of premultiplied RGBA. A layout
// the overlay refuses is reported on standard error and leaves its layer empty.
void draw(const Model* model, const powers::board::Visual* visual, const powers::effect::Picture* effect,
          std::uint64_t now_ms, const stage_overlay::PictureLookup& pictures, std::vector<std::uint8_t>& canvas);

}  // namespace player_overlay
