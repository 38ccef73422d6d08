#include "vision/person/cutter.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/numeric.hpp"
#include "vision/person/mask.hpp"

namespace vision::person {
namespace {

constexpr vcam_core::FrameSize kPortraitNet{144, 256};

std::uint32_t mask_side(std::uint32_t side, float scale) {
  return std::max<std::uint32_t>(base::saturate_cast<std::uint32_t>(std::round(static_cast<float>(side) * scale)), 1);
}

// Full for the hold after the last mask, then falling linearly to 0 over the
// fade. Whole clock ticks keep the end of the fade exact.
float strength_at(Instant mask_time, Instant now) {
  const auto over = std::max(now - mask_time - kMaskHold, Instant::duration::zero());
  const double faded = std::chrono::duration<double>(over) / std::chrono::duration<double>(kMaskFade);
  return static_cast<float>(1 - std::min(faded, 1.0));
}

}  // namespace

vcam_core::FrameSize mask_size(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t longer = std::max(width, height);
  const float scale = kMaskLongSide / static_cast<float>(longer == 0 ? 1 : longer);
  return {mask_side(width, scale), mask_side(height, scale)};
}

Cutter::Cutter(CutWorker::SetUp set_up, std::shared_ptr<base::ThreadKeeper> threads)
    : set_up_(std::move(set_up)), threads_(std::move(threads)) {}

std::optional<Mask> Cutter::step(const vcam_core::DecodedFrame* frame, const player::look::Look& look, Instant now) {
  const player::look::Orientation m = look.orientation();
  if (!worker_ && on_) worker_ = CutWorker::start("person-cut", set_up_, *threads_);
  if (worker_) {
    if (auto result = worker_->take_newest()) take(std::move(*result), now);
  }
  if (on_ && frame && worker_ && (!last_offer_ || now - *last_offer_ >= kOfferInterval)) offer(*frame, m, now);

  if (!mask_time_) return std::nullopt;
  const float strength = strength_at(*mask_time_, now);
  if (strength > 0) return Mask{alpha_, mask_size_, strength};
  if (!on_) reset();
  return std::nullopt;
}

void Cutter::take(CutResult result, Instant now) {
  if (result.size != mask_size_ || result.mask.size() != mask_.size()) {
    // A new camera size: nothing to smooth against.
    std::swap(mask_, result.mask);
    mask_size_ = result.size;
  } else {
    for (std::size_t i = 0; i < mask_.size(); ++i) mask_[i] = blend(mask_[i], result.mask[i]);
  }
  spent_mask_ = std::move(result.mask);
  alpha_into(mask_, mask_size_.width, mask_size_.height, alpha_);
  mask_time_ = now;
}

void Cutter::offer(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m, Instant now) {
  const bool sideways = player::look::turns_sideways(m);
  const bool portrait = (sideways ? frame.width : frame.height) > (sideways ? frame.height : frame.width);
  const vcam_core::FrameSize net = portrait ? kPortraitNet : kLandscapeNet;
  // The worker's spare input, its memory filled again; a new one while none is back.
  CutInput input = worker_->take_spare().value_or(CutInput{});
  if (!letterbox_into(frame, m, net.width, net.height, input.primary)) return;
  if (portrait) {
    if (!input.alternative) input.alternative.emplace();
    if (!letterbox_into(frame, m, kLandscapeNet.width, kLandscapeNet.height, *input.alternative))
      input.alternative.reset();
  } else {
    input.alternative.reset();
  }
  input.net = net;
  input.m = m;
  input.mask = mask_size(frame.width, frame.height);
  if (input.mask_memory.empty()) input.mask_memory = std::move(spent_mask_);
  worker_->offer(std::move(input));
  last_offer_ = now;
}

void Cutter::reset() {
  worker_.reset();
  mask_.clear();
  spent_mask_.clear();
  alpha_.clear();
  last_offer_.reset();
  mask_time_.reset();
  mask_size_ = {};
  on_ = false;
}

}  // namespace vision::person
