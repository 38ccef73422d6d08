#pragma once
// The big-gift sheet drawn off the frame: one job at a time is awaited, on
// a thread of its own (inline when the stage waits for everything). A newer
// job replaces the awaited one, whose result is then dropped; every thread
// is joined when the jobs are dropped.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "base/thread_keeper.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/image.hpp"

namespace renderer::battle3d {

inline constexpr std::uint32_t kSheetWidth = 768;  // and twice as high

struct SheetRequest {
  stage_overlay::model::OverlayLayout layout;  // its own values, without elements
  stage_overlay::model::Element element;       // the big-gift element
  stage_overlay::model::Gift gift;             // its pictures named "slot" and "photo-slot"
  std::optional<stage_overlay::draw::Image> slot;
  std::optional<stage_overlay::draw::Image> photo;
};

// The sheet's RGBA bytes, kSheetWidth x 2·kSheetWidth.
std::vector<std::uint8_t> render_sheet(const SheetRequest& request);

class SheetJobs {
 public:
  // The key of the awaited job.
  const std::optional<std::string>& pending_key() const { return pending_key_; }
  void start(std::string key, SheetRequest request, bool blocking);
  // The awaited sheet, when it has arrived; never waits.
  struct Sheet {
    std::string key;
    std::vector<std::uint8_t> rgba;
  };
  std::optional<Sheet> take();

 private:
  using Result = base::Channel<std::vector<std::uint8_t>>;
  std::optional<std::string> pending_key_;
  std::shared_ptr<Result> result_;
  base::ThreadKeeper threads_;  // last: joined before the rest goes
};

}  // namespace renderer::battle3d
