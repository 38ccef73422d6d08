// The shows themselves are not built yet: an element that asks for one
// stays empty and never asks for another frame.
#include "stage_overlay/gift_show.hpp"

namespace stage_overlay::elements::gift_show {

void draw(const FrameCtx&, const model::Element&, const FrameInputs&, const Opts&) {}

bool moving(const model::Element&, const std::optional<model::BattleState>&, std::uint64_t, bool) { return false; }

}  // namespace stage_overlay::elements::gift_show
