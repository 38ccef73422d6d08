/*
 * Paints the sheet for a big gift on a thread of its own and hands it back through a one-place
 * channel that the owner polls with `take`. One job counts at a time: a new `start` replaces the
 * key and the channel, so an older job's sheet is never picked up.
 */
#include "renderer/battle3d/big_gift_sheet_job.hpp"

#include "renderer/battle3d/flat_drawing.hpp"
#include "stage_overlay/big_gift_sheet.hpp"

namespace renderer::battle3d {

std::vector<std::uint8_t> render_sheet(const SheetRequest& request) {
  return stage_overlay::render_big_gift_sheet(request.layout, request.element, request.gift, kSheetWidth,
                                              slot_pictures(request.slot, request.photo));
}

void SheetJobs::start(std::string key, SheetRequest request, bool blocking) {
  auto result = std::make_shared<Result>(1);
  auto job = [result, request = std::make_shared<const SheetRequest>(std::move(request))] {
    (void)result->try_send(render_sheet(*request));  // a replaced job's receiver is gone
  };
  pending_key_ = std::move(key);
  result_ = result;
  if (!blocking) {
    if (threads_.spawn("stage big gift", job)) return;
  }
  // The sheet is already in the channel when `start` returns on this path.
  job();  // waiting for everything, or no thread to be had
}

std::optional<SheetJobs::Sheet> SheetJobs::take() {
  if (!result_) return std::nullopt;
  auto rgba = result_->try_recv();
  if (!rgba) return std::nullopt;
  Sheet sheet{std::move(*pending_key_), std::move(*rgba)};
  // Clearing both hands each sheet out once; later calls give nothing until the next `start`.
  pending_key_.reset();
  result_.reset();
  return sheet;
}

}  // namespace renderer::battle3d
