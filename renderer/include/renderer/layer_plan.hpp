#pragma once
// Which composite layers a frame draws and with which `Layer` records: the
// fit factors of the videos, the engine picture's modes and the hint's time.
#include <array>
#include <cstdint>
#include <optional>

#include "renderer/composite.hpp"

namespace renderer {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Texture-coordinate scale that makes a video fill the target, cropping the
// overflow evenly on both sides. A side of 0 counts as 1.
std::array<float, 2> cover_fit(PixelSize target, PixelSize video);
// Scale that shows the whole video centred, its larger relative side spanning
// 0.8 x `size` of the target.
std::array<float, 2> contain_fit(PixelSize target, PixelSize video, float size);

// What the engine layer shows this frame.
enum class EngineLayer : std::uint8_t { Hidden, World, NicknameScene };

// The hint shows this long after `hint_since`, then is skipped.
inline constexpr float kHintSeconds = 5.0f;

struct LayerInputs {
  PixelSize target;
  bool mirror = false;
  bool glitch = false;           // the effective glitch
  float nickname_size = 1.0f;    // 0.25 to 3
  std::optional<PixelSize> loop;    // present: the loop has shown a frame
  EngineLayer engine = EngineLayer::Hidden;
  std::optional<PixelSize> shield;  // present: the shield has shown a frame and the battle lets it show
  bool overlay = false;             // the overlay picture has content
  bool hint_shown = false;
  float hint_since = 0.0f;
};

// The records of the layers drawn at stage time `t`.
LayerRecords plan_layers(const LayerInputs& in, float t);

}  // namespace renderer
