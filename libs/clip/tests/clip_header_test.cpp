// The time-to-frame rule of clip layers: looping, holding the last frame and
// the saturation of times and rates that are out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "clip/clip_header.hpp"

namespace {

using clip::BlockFormat;
using clip::ClipHeader;

TEST(ClipHeader, FrameAtLoopsOrHoldsTheLastFrame) {
  struct Case {
    float fps;
    std::uint32_t frames;
    bool looping;
    double t;
    std::uint32_t frame;
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (const Case c : {
           Case{30, 10, false, -1.0, 0}, Case{30, 10, false, 0.1, 3}, Case{30, 10, false, 5.0, 9},
           Case{30, 10, true, 0.4, 2}, Case{30, 10, true, 1.0 / 3.0 + 1e-6, 0},
           Case{24, 48, true, 2.5, 12}, Case{24, 48, false, 2.5, 47},  // f = 60
           Case{24, 48, true, kNaN, 0}, Case{24, 48, true, -5.0, 0},
           Case{30, 0, false, 1.0, 0}, Case{30, 0, true, 1.0, 0},
           // A broken header never reads past its frames: a rate that is no
           // number is frame 0, one too large saturates to 2^64 - 1 first.
           Case{std::nanf(""), 10, true, 1.0, 0}, Case{1e30f, 10, false, 1e30, 9},
           Case{INFINITY, 10, true, 1.0, 5}, Case{INFINITY, 10, false, 1.0, 9},
       }) {
    const ClipHeader header{8, 8, c.fps, c.frames, BlockFormat::Bc1};
    EXPECT_EQ(header.frame_at(c.looping, c.t), c.frame) << c.fps << " fps, " << c.frames << " frames, t " << c.t
                                                        << (c.looping ? " looping" : "");
  }
}

}  // namespace
