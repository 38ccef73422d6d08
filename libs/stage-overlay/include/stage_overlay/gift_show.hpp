#pragma once
// The gift show: a second way to present the gifts and big-gift elements,
// chosen by the element's "show" option, with the options that shape it.
// Without a show the element keeps its classic popup or big-gift card.
#include <cstdint>
#include <optional>
#include <vector>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements::gift_show {

enum class Show : std::uint8_t { None, Battles, Center, Fireworks, Drop };
enum class Place : std::uint8_t { Above, Below, Left, Right };

struct Opts {
  std::uint64_t max_on_screen = 3;
  double min_diamonds = 0;
  float gifter_scale = 1;
  Show show = Show::None;
  Place gifter_place = Place::Below;
  bool depth = false;  // the 3-D look
  bool gifter_photo = true;
  bool gifter_name = true;
  bool big = false;  // read for a big-gift element

  // The options of a gifts or big-gift element. Numbers may also be written
  // as decimal text; a value of the wrong type counts as absent.
  static Opts read(const model::Element& element);
};

// A gift on screen and how long it has been there.
struct LiveGift {
  model::Gift gift;
  double age_ms = 0;
};

// The gifts the show presents at `now_ms`, oldest first: the last recent
// gifts and the last gift, filtered for this element, each within its
// lifetime, at most "maxOnScreen" of them. A gift without a time is shown at
// half its lifetime. `big_elsewhere`: the layout has a visible big-gift element.
std::vector<LiveGift> live(const std::optional<model::BattleState>& battle, std::uint64_t now_ms, bool big_elsewhere,
                           const Opts& options);

// The show over the whole surface; the element's box is not used.
void draw(const FrameCtx& ctx, const model::Element& element, const FrameInputs& inputs, const Opts& options);
// True while a gift with a time is on screen: its card still moves.
bool moving(const model::Element& element, const std::optional<model::BattleState>& battle, std::uint64_t now_ms,
            bool big_elsewhere);

}  // namespace stage_overlay::elements::gift_show
