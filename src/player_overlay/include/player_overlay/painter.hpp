#pragma once
// The camera overlay painter: each pass gathers what should show over the
// camera (the stage's camera layout with battle and track, the running
// power's visual, the show's cards, captions), decides whether a repaint is
// due, paints the layers in their fixed order and hands the picture to the
// player only when its bytes changed. It repaints while something changes or
// moves, capped per kind of content, and otherwise sleeps on the stage.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/clock.hpp"
#include "player/compose/overlay_slot.hpp"
#include "player_overlay/model.hpp"
#include "powers/board.hpp"
#include "show_out/card/slots.hpp"
#include "stage/stage.hpp"

namespace player_overlay {

// The stage as the painter uses it.
struct StageLink {
  // Blocks while the change counter equals `last`, at most `timeout` when
  // given; gives the counter at return.
  std::function<std::uint64_t(std::uint64_t last, std::optional<std::chrono::milliseconds> timeout)> wait_change;
  std::function<stage::OverlayInput()> overlay_input;
};

// Live captions over the camera; the defaults show none.
struct Captions {
  std::function<bool()> visible = [] { return false; };
  // Where the camera overlay is, so captions keep clear of it.
  std::function<void(const std::optional<stage_overlay::model::OverlayLayout>&)> place = [](const auto&) {};
  std::function<void(std::vector<std::uint8_t>& canvas, std::uint32_t width, std::uint32_t height,
                     std::uint64_t now_us)>
      paint = [](auto&, auto, auto, auto) {};
};

// The other layers' owners; an empty function counts as nothing to show.
struct Layers {
  std::function<bool()> show_present;
  // The powers board's per-frame step; empty without a board.
  std::function<powers::board::Tick(std::uint64_t now_ms)> powers_tick;
  std::function<void(const powers::model::PowerState&)> announce;
  // The screen effect's picture, loaded once; may be absent.
  std::function<const powers::effect::Picture*()> effect_picture;
  std::function<std::optional<show_out::card::Shown>(show_out::card::Slot, std::uint64_t now_ms)> card_shown;
  std::function<void(std::vector<std::uint8_t>& canvas, const show_out::card::Shown&, std::uint64_t now_ms)>
      card_paint;
  Captions captions;
};

class Painter {
 public:
  // `pictures` answers the picture cache's lookups; empty without a cache.
  // `clock` gives the wall time the stage's times are in and the paint pace.
  Painter(StageLink stage, Layers layers, std::shared_ptr<base::Clock> clock, stage_overlay::PictureLookup pictures,
          std::shared_ptr<player::compose::OverlaySlot> slot);

  // One pass: wait on the stage as long as the last pass asked, rebuild on a
  // change, then paint and publish when due.
  void pass();

  // How long the next pass's stage wait may last; none: until a change.
  std::optional<std::chrono::nanoseconds> wait() const { return wait_; }
  const std::optional<Model>& model() const { return model_; }
  std::uint64_t paints() const { return paints_; }

 private:
  struct Visible {
    std::optional<powers::board::Visual> visual;
    std::optional<show_out::card::Shown> normal;
    std::optional<show_out::card::Shown> top;
    bool caption = false;
  };

  void rebuild(std::uint64_t version);
  Visible gather(std::uint64_t now_ms);
  bool due(const Visible& visible, std::uint64_t now_ms);
  void paint(const Visible& visible, std::uint64_t now_ms);
  void publish();

  const StageLink stage_;
  const Layers layers_;
  const std::shared_ptr<base::Clock> clock_;
  const stage_overlay::PictureLookup pictures_;
  const stage_overlay::PictureLookup lookup_;  // none for every link without a cache
  const std::shared_ptr<player::compose::OverlaySlot> slot_;

  std::vector<std::uint8_t> canvas_;
  std::optional<std::uint64_t> last_version_;
  std::optional<Model> model_;
  bool show_ = false;
  bool dirty_ = false;
  bool card_ = false;
  bool caption_ = false;
  std::optional<base::Clock::Instant> last_paint_;
  std::chrono::nanoseconds timer_interval_ = std::chrono::seconds(1);
  std::optional<std::chrono::nanoseconds> wait_ = std::chrono::nanoseconds(0);
  std::uint64_t paints_ = 0;
};

}  // namespace player_overlay
