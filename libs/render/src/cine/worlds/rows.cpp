// The world rows of a frame: the live override, the dim and the assembly
// into the element table.
#include "render/detail/cine/worlds/rows.hpp"

#include <algorithm>
#include <bit>

namespace render::cine::worlds {

namespace {

// The override slot that applies to pass `i`, if any.
const OverrideSlot* slot_of(const Worlds& worlds, std::size_t i) {
  // Slots belong to scene elements, not passes, so the lookup goes through the element index.
  // Elements past the last slot have no override.
  const std::size_t element = worlds.list[i].element;
  if (worlds.mode == kNoOverride || element >= kOverrideSlots) return nullptr;
  return &worlds.overrides[element];
}

}  // namespace

WorldRow world_pass_row(const Worlds& worlds, std::size_t i) {
  WorldRow row = worlds.rows[i];
  const OverrideSlot* slot = slot_of(worlds, i);
  if (!slot) return row;
  // An amount already set is scaled by the gain, so 0.5 on 0.6 gives 0.3; otherwise the gain
  // stands alone.
  const float gain = (row.flags & kAmountSet) != 0 ? slot->gain * row.amount : slot->gain;
  row.flags = kAmountSet;
  row.amount = std::clamp(gain, 0.0f, 1.0f);
  row.scale *= slot->modifiers[0];
  for (std::size_t k = 0; k < 3; ++k) row.offset[k] += slot->modifiers[k + 1];
  return row;
}

std::uint32_t world_pass_rows(Worlds& worlds, const core::features::MusicFrame& music, std::vector<ElemU>& table,
                              const Palette& palette) {
  worlds.instances.clear();
  std::uint32_t id = kFirstWorldId;
  // The id advances even for a pass that yields no row, so a world's id depends only on its place
  // in the list. The value returned is the next unused id.
  for (std::size_t i = 0; i < worlds.list.size(); ++i, id += kWorldIdStep) {
    WorldRow row = world_pass_row(worlds, i);
    if (worlds.dim > 0.0f) {
      // The dim scales what the override left: a dim of 0.25 turns 0.8 into 0.6.
      row.amount = (1.0f - worlds.dim) * row_amount(row, 1.0f);
      row.flags = kAmountSet;
    }
    WorldPass& pass = *worlds.list[i].pass;
    std::optional<ElemU> element = pass.row(music, row, palette);
    if (!element) continue;
    const OverrideSlot* slot = slot_of(worlds, i);
    // The id travels as raw bits in a float, so a reader must cast the bits back, not convert the
    // value.
    element->gx = {slot ? slot->extra : 0.0f, std::bit_cast<float>(id), 0.0f, 0.0f};
    const auto index = static_cast<std::uint32_t>(table.size());
    table.push_back(*element);
    worlds.instances.push_back({worlds.list[i].kind, pass.verts(), index});
    // The extra row directly follows its main row, at index + 1, and gets no instance of its own.
    if (std::optional<ElemU> extra = pass.extra()) table.push_back(*extra);
  }
  return id;
}

}  // namespace render::cine::worlds
