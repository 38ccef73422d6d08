#pragma once
// The caption output's process-wide state and what the compose loop and the
// overlay thread call: the run being followed, its caption view, and the
// placements from the shown scene, the overlay layout and the last good box.
//
// Every slot has its own lock, held only for a copy or a swap, except that
// `paint` holds the view for the whole drawing and takes the placement slots
// one at a time meanwhile; no other code holds two slot locks at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "caption_out/placement.hpp"
#include "caption_render/view.hpp"
#include "live_captions/assembly.hpp"
#include "live_captions/client.hpp"
#include "stage_overlay/documents.hpp"

namespace shell {
class App;
}

namespace scenes {
struct Scene;
}

namespace caption_out {

struct Run {
  std::uint64_t number = 0;
  live_captions::Captions captions;
};

class Output {
 public:
  // The next run number; the first is 1 and none is used twice.
  std::uint64_t next_run() { return ++runs_ ; }

  // Run `n` gets a new, empty view in place of any other.
  void open_view(std::uint64_t n);
  // Feeds a caption snapshot into run `n`'s view; nothing for another run.
  void show(std::uint64_t n, const live_captions::CaptionState& state, std::uint64_t now_us);
  // Drops the view when it is run `n`'s.
  void hide(std::uint64_t n);
  // A view exists (a run is on).
  bool on() const;
  // Words are on screen and not yet faded out at `now_us`.
  bool visible(std::uint64_t now_us) const;
  // Called (with no slot locked) after the view changed, so that a painter
  // that sleeps until something changes wakes; replaces the earlier one.
  void on_view_change(std::function<void()> wake);

  // Puts `run` in, giving back the run it replaces.
  std::optional<Run> swap_run(Run run);
  // Takes the current run out.
  std::optional<Run> take_run();
  // Takes run `n` out, leaving any other run in place.
  std::optional<live_captions::Captions> take_run(std::uint64_t n);

  // The first caption box not hidden in the shown scene; nullptr: no scene.
  void place(const scenes::Scene* scene);
  // The first visible caption element of the overlay layout; nullptr: none.
  void place_layout(const stage_overlay::model::OverlayLayout* layout);
  // The placement of a box, remembered when it has one.
  std::optional<Placement> remember(std::optional<LastBox> box);
  std::optional<LastBox> last() const;

  // Draws the captions into the overlay frame (filled transparent first when
  // empty): placed by the scene, else the layout, else the last good box,
  // else the default box. Returns after one lock when nothing is on screen.
  void paint(std::vector<std::uint8_t>& buffer, std::uint32_t width, std::uint32_t height, std::uint64_t now_us);

 private:
  template <typename T>
  struct Slot {
    mutable std::mutex mutex;
    std::optional<T> value;
  };
  struct View {
    std::uint64_t run = 0;
    caption_render::CaptionView view;
  };

  std::optional<Placement> chosen();
  void view_changed();

  Slot<Run> run_;
  std::atomic<std::uint64_t> runs_{0};
  Slot<View> view_;
  Slot<LastBox> last_;
  Slot<Placement> place_;
  Slot<Placement> layout_place_;
  Slot<std::function<void()>> wake_;
};

// The studio's one caption output, kept with the app's state.
std::shared_ptr<Output> output_of(shell::App& app);

}  // namespace caption_out
