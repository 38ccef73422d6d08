// A big gift's sheet drawn into a buffer of its own, so the renderer may make
// it on a worker thread while its window goes on drawing.
#include <limits>
#include <new>
#include <stdexcept>

#include "stage_overlay/big_gift_sheet.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay {
namespace {

// size · size · 8 zero bytes, or nothing when that does not fit in memory:
// a sheet too big to make must not stop the renderer.
std::vector<std::uint8_t> cleared_sheet(std::uint32_t size) {
  const std::size_t side = size;
  if (side == 0 || side > std::numeric_limits<std::size_t>::max() / 8 / side) return {};
  try {
    return std::vector<std::uint8_t>(side * side * 8);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
}

}  // namespace

std::vector<std::uint8_t> render_big_gift_sheet(const model::OverlayLayout& layout, const model::Element& element,
                                                const model::Gift& gift, std::uint32_t size,
                                                const PictureLookup& pictures) {
  std::vector<std::uint8_t> sheet = cleared_sheet(size);
  if (sheet.empty()) return sheet;
  model::BattleState battle;
  battle.last_gift = gift;
  // The surface's unit is min(size, 2·size) / 135, that is size / 135.
  draw::Surface surface(sheet, size, 2 * size, themes::theme_of(layout));
  const FrameInputs inputs{pictures, std::move(battle), 0, std::nullopt, true};
  sheet_card(surface, element, inputs);
  return sheet;
}

}  // namespace stage_overlay
