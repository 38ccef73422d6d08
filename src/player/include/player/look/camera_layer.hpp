#pragma once
// The look of the camera on air, owned by the compose thread, with the
// transform and processor tables made from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "player/look/look.hpp"

namespace player::look {

// What the processor path builds from the layer and keeps between frames;
// each part is rebuilt only when what it was made from changes.
struct ProcessorCache {
  struct TableKey {
    Window window;
    Look look;
    std::uint32_t width = 0, height = 0;
    bool operator==(const TableKey&) const = default;
  };
  std::vector<std::size_t> columns;  // source pixel offset per visible output column
  std::vector<std::size_t> rows;     // source pixel offset per visible output row
  std::optional<TableKey> table_key;

  std::array<std::uint8_t, 256> colour_table{};  // brightness, contrast and gamma curve
  std::int32_t saturation = 256;                 // in 1/256 steps
  std::optional<Look> colour_key;

  // Shown behind a keyed camera; used only when it is exactly one BGRA output frame.
  std::vector<std::uint8_t> backdrop;
};

class CameraLayer {
 public:
  // Stores the sanitized look, clears the follow window and the cached transform.
  void set(const Look& look);
  void set_follow_window(std::optional<Window> window);

  const Look& look() const { return look_; }
  const std::optional<Window>& follow_window() const { return follow_; }
  // The follow window when set, else the look's crop window.
  Window window() const;
  // Cached until the look or the follow window changes.
  const gpu_compositor::Transform& transform();

  ProcessorCache cpu;

 private:
  Look look_;
  std::optional<Window> follow_;
  std::optional<gpu_compositor::Transform> transform_;
};

}  // namespace player::look
