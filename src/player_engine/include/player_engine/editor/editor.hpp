#pragma once
// The scene editor's live preview, made on the compose thread. A draft that
// is the live scene is on air already: the editor adopts the output's
// 270 x 480 thumbnail (the air way). Any other draft, or any draft while the
// camera output is off or in its mode, is drawn small on the processor with
// the newest picture of each camera it shows (the drawn way). Both publish
// into one slot as width, height (u32 little-endian) and RGBA pixels.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "player/scene/show.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/editor/draft.hpp"
#include "player_engine/latest_camera.hpp"
#include "player_engine/pool.hpp"
#include "player_engine/previews.hpp"
#include "scene_src/gap_stats.hpp"
#include "vcam_core/frame.hpp"

namespace player_engine::editor {

inline constexpr player::scene::PixelSize kCanvas{360, 640};
inline constexpr base::Clock::Duration kAirStep = std::chrono::milliseconds(30);
inline constexpr base::Clock::Duration kDrawStep = std::chrono::milliseconds(66);
// The output frame goes first while less than this is left before it is due…
inline constexpr base::Clock::Duration kFrameBudget = std::chrono::milliseconds(8);
// …unless the preview is older than this.
inline constexpr base::Clock::Duration kStaleLimit{249'999'999};
// Longer side of the GPU pictures read back for the preview.
inline constexpr std::uint32_t kProbeSide = 640;
// Read-backs of an unchanged GPU-only input picture before it is kept.
inline constexpr std::uint8_t kProbeReads = 3;

// Reads a GPU picture back for the processor: (descriptor without bytes,
// longer side, picture to fill); true when a read-back was copied in.
using Probe = std::function<bool(const vcam_core::DecodedFrame&, std::uint32_t, vcam_core::DecodedFrame&)>;

// One camera's picture for the drawn way.
struct ThumbFrame {
  std::optional<vcam_core::DecodedFrame> frame;
  std::shared_ptr<LatestCamera> camera;
  std::uint64_t counter = 0;  // the camera's frame counter when the picture was taken
};

struct TickInput {
  base::Clock::Instant now;
  const player::setup::CameraCtl& control;
  const Pool& pool;
  std::shared_ptr<LatestCamera> current;        // the current camera
  const player::scene::SceneShow* live = nullptr;       // shares its inputs with the editor's show
  std::optional<base::Clock::Duration> budget;        // until the next output frame is due
  Probe probe;
};

class Editor {
 public:
  Editor(std::shared_ptr<DraftCell> draft_cell, std::shared_ptr<FrameSlot> preview_slot,
         player::scene::ShowOptions options = {});

  std::uint64_t changes() const;
  // A copy of the draft when it is the scene with this id.
  std::optional<scenes::Scene> draft(const std::string& scene_id) const;

  // Whether the output's thumbnail should become the next preview picture.
  bool wants_air(const std::optional<std::string>& scene_id, base::Clock::Instant now) const;
  // Publishes the output's RGBA thumbnail; a picture of the wrong size is
  // dropped, yet the drawn way still rests.
  void take_air(base::Clock::Instant now, std::span<const std::uint8_t> picture, std::uint32_t width, std::uint32_t height);

  // One step of the drawn way.
  void tick(const TickInput& in);

  const player::scene::SceneShow* show() const { return show_.get(); }
  std::size_t thumbs() const { return thumbs_.size(); }

 private:
  struct Probed {
    std::uint32_t surface = 0;
    std::uint64_t seq = 0;
    std::uint8_t countdown = 0;
    vcam_core::DecodedFrame frame;
  };

  bool follow_draft(const TickInput& in);
  std::optional<bool> paced(const TickInput& in);
  bool take_cameras(const TickInput& in);
  bool take_surfaces(const TickInput& in);
  void draw(base::Clock::Instant now);
  void publish(base::Clock::Instant now, std::vector<std::uint8_t> payload);

  const std::shared_ptr<DraftCell> draft_cell_;
  const std::shared_ptr<FrameSlot> preview_slot_;
  const player::scene::ShowOptions options_;
  std::unique_ptr<player::scene::SceneShow> show_;
  std::vector<std::pair<std::optional<std::string>, ThumbFrame>> thumbs_;
  std::vector<Probed> probed_;
  scene_src::GapStats gaps_{"editor"};  // between preview pictures, while scene statistics are on
  std::optional<base::Clock::Instant> last_step_;
  std::uint64_t seen_changes_ = 0;
  std::uint64_t seq_ = 0;
};

// The pixels as the slot holds them: width and height, u32 little-endian,
// then the pixels with their first and third bytes exchanged when `swap`.
std::vector<std::uint8_t> payload(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                  bool swap);

}  // namespace player_engine::editor
