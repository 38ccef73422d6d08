#pragma once
// The person mask of one camera picture, made on the "person-cut" worker
// thread: the segmentation net run on the letterboxed picture, mapped back
// onto the camera's own pixel grid and cleaned of specks and small holes. A
// portrait camera also tries a landscape letterbox and keeps whichever mask
// finds clearly more person.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "player/look/orientation.hpp"
#include "vision/person/letterbox.hpp"
#include "tinynet/nets/selfie.hpp"
#include "vcam_core/frame.hpp"

namespace vision::person {

// The net input the alternative letterbox always has.
inline constexpr vcam_core::FrameSize kLandscapeNet{256, 144};
// The scratch floats a cut needs: the net's output at its largest input.
inline constexpr std::size_t kScratchFloats = 256 * 144;

struct CutInput {
  Letterbox primary;
  vcam_core::FrameSize net;  // the primary's net input size
  player::look::Orientation m;
  vcam_core::FrameSize mask;  // in the camera's own orientation
  std::optional<Letterbox> alternative;  // at kLandscapeNet
  // The memory the mask is made in: a spent result's, handed back by the owner.
  std::vector<float> mask_memory;
};

struct CutResult {
  std::vector<float> mask;  // mask width x height values in 0..1, row-major
  vcam_core::FrameSize size;
};

// The net's probabilities (net width x height) sampled bilinearly for every
// pixel of a mask in the camera's own orientation.
std::vector<float> map_back(std::span<const float> probabilities, vcam_core::FrameSize net, const Fit& fit,
                            const player::look::Orientation& m, vcam_core::FrameSize mask);
// The same into `out`, its memory reused.
void map_back_into(std::span<const float> probabilities, vcam_core::FrameSize net, const Fit& fit,
                   const player::look::Orientation& m, vcam_core::FrameSize mask, std::vector<float>& out);

// The clean-up's working memory, kept by the worker that cleans mask after mask.
struct CleanUpScratch {
  struct Region {
    std::size_t pixels = 0;
    bool person = false;
    bool touches_border = false;
  };
  std::vector<std::uint32_t> of_pixel;  // region index per pixel
  std::vector<Region> regions;
  std::vector<std::size_t> stack;
};

// Clears person regions (values of 0.5 and more, 4-connected) smaller than 5 %
// of the largest one and fills enclosed background regions of at most 0.2 % of
// the mask; everything else stays as it is.
void clean_up(std::span<float> mask, std::uint32_t width, std::uint32_t height);
void clean_up(std::span<float> mask, std::uint32_t width, std::uint32_t height, CleanUpScratch& scratch);

// True when the alternative finds clearly more person: 0.8 x its count of
// values of 0.5 and more is above the primary's.
bool alternative_wins(std::span<const float> primary, std::span<const float> alternative);

// What the "person-cut" worker keeps from cut to cut.
struct CutScratch {
  std::vector<float> probabilities = std::vector<float>(kScratchFloats);  // the net's output
  std::vector<float> alternative;  // the alternative's mask
  CleanUpScratch clean_up;
};

// The cleaned mask of the input's size, made in the input's mask memory.
std::vector<float> cut(tinynet::nets::selfie::Selfie& net, CutScratch& scratch, CutInput& input);

}  // namespace vision::person
