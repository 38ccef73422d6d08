/*
 * Checks the two calculations behind following: face_window turns a face into the window to show,
 * and glide moves the present window towards such a target. Windows are fractions of the layer's
 * box, so a camera picture wider than the box reaches below 0 and above 1. Expected values are
 * worked out from the zoom, headroom and speed settings.
 */
#include "vision/follow/framing.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "start_values.hpp"

namespace {

using vision::face::Face;
using vision::follow::face_window;
using vision::follow::glide;
using vision::follow::Size;
using player::look::Window;
using vision::follow::Follow;

using vision::testing::kWhole;
constexpr Size kPortraitBox{1080, 1920};
constexpr Size kLandscapeCamera{1920, 1080};

TEST(FaceWindow, APortraitLayerOverALandscapeCameraZoomsToTheFace) {
  // fx = 0.316..., fy = 1: a face 0.2 high at zoom 42 gives z = 2.1.
  const auto window = face_window(Face{0.5f, 0.5f, 0.1f, 0.2f, 1}, kWhole, kPortraitBox, kLandscapeCamera, Follow{});
  // The zoom is 0.42 / 0.2 = 2.1, which makes the window 0.476 wide and high; its top comes to 0.4
  // - 0.12 * 0.476 = 0.343.
  ASSERT_TRUE(window);
  EXPECT_NEAR(window->w, 1 / 2.1, 1e-6);
  EXPECT_NEAR(window->h, 1 / 2.1, 1e-6);
  EXPECT_NEAR(window->x + window->w / 2, 0.5, 1e-6);
  // The window's top lies 12 % of its height above the face's top (0.4).
  EXPECT_NEAR(window->y, 0.4 - 0.12 * window->h, 1e-6);
}

TEST(FaceWindow, ZoomStaysBetweenOneAndTwoAndAHalf) {
  struct Case {
    float face_h;
    std::uint8_t zoom;
    double size;
  };
  // The raw zoom is zoom / 100 / face_h. 0.42 / 0.5 = 0.84 is raised to 1, 0.6 / 0.01 = 60 is cut
  // to 2.5 (size 0.4), and 0.6 / 0.3 = 2 lies between and gives 0.5.
  for (const Case c : {Case{0.5f, 42, 1.0}, Case{0.01f, 60, 0.4}, Case{0.42f, 42, 1.0}, Case{0.3f, 60, 0.5}}) {
    const auto window = face_window(Face{0.5f, 0.5f, c.face_h, c.face_h, 1}, kWhole, Size{1080, 1080},
                                    Size{1080, 1080}, Follow{true, c.zoom, 50, 12});
    ASSERT_TRUE(window);
    EXPECT_NEAR(window->w, c.size, 1e-6) << c.face_h << " at zoom " << int{c.zoom};
    EXPECT_NEAR(window->h, c.size, 1e-6) << c.face_h << " at zoom " << int{c.zoom};
  }
}

TEST(FaceWindow, TheWindowStaysInsideThePicture) {
  const Follow follow{true, 42, 50, 30};
  // A face at the top-left corner of a square picture in a square box.
  const auto corner = face_window(Face{0.02f, 0.02f, 0.1f, 0.1f, 1}, kWhole, Size{500, 500}, Size{500, 500}, follow);
  // Zoom 4.2 is cut to 2.5, so the window is 0.4 wide. Centred on 0.02 it would start at -0.18,
  // and both edges are pushed back to 0.
  ASSERT_TRUE(corner);
  EXPECT_DOUBLE_EQ(corner->x, 0);
  EXPECT_DOUBLE_EQ(corner->y, 0);
  // Across a portrait box the landscape picture spans 1 / fx: the centre may
  // go out to where the window's edge meets the picture's.
  const auto side = face_window(Face{0.99f, 0.5f, 0.2f, 0.2f, 1}, kWhole, kPortraitBox, kLandscapeCamera, follow);
  ASSERT_TRUE(side);
  // The picture fills the box's height and is 3413 wide against 1080, so fx = 0.316 and its right
  // edge lies at 0.5 + 1.58 = 2.08.
  const double fx = 1080.0 / (1920.0 * 1920 / 1080);
  EXPECT_NEAR(side->x + side->w, 0.5 + 0.5 / fx, 1e-9);
}

TEST(FaceWindow, ABoxOrPictureWithoutSizeHasNoWindow) {
  const Face face{0.5f, 0.5f, 0.2f, 0.2f, 1};
  // Each pair has a zero in the box or the picture, where no aspect ratio exists; the result is
  // empty instead of a window with infinite or NaN values.
  for (const auto& [box, picture] : {std::pair{Size{0, 1920}, kLandscapeCamera}, std::pair{Size{1080, 0}, kLandscapeCamera},
                                     std::pair{kPortraitBox, Size{0, 1080}}, std::pair{kPortraitBox, Size{0, 0}}})
    EXPECT_FALSE(face_window(face, kWhole, box, picture, Follow{}));
}

TEST(Glide, MovesByTheSpeedsShareOfTheDistance) {
  const Window from{0, 0, 1, 1};
  const Window to{0.2, 0.1, 0.5, 0.5};
  struct Case {
    double seconds;
    std::uint8_t speed;
    double share;
  };
  // The time constant falls evenly with speed: 1.2 s at 0, 0.66 s at 50, 0.12 s at 100. A step
  // counts for at most 0.25 s, so a pause of 2 s does not make the window jump.
  for (const Case c : {Case{0.033, 100, 1 - std::exp(-0.033 / 0.12)}, Case{2.0, 100, 1 - std::exp(-0.25 / 0.12)},
                       Case{0.1, 50, 1 - std::exp(-0.1 / 0.66)}, Case{0.1, 0, 1 - std::exp(-0.1 / 1.2)},
                       Case{0, 50, 0}}) {
    const Window w = glide(from, to, kWhole, c.seconds, c.speed);
    EXPECT_NEAR(w.x, 0.2 * c.share, 1e-12) << c.seconds << " s at speed " << int{c.speed};
    EXPECT_NEAR(w.w, 1 - 0.5 * c.share, 1e-12) << c.seconds << " s at speed " << int{c.speed};
  }
  EXPECT_NEAR(1 - std::exp(-0.033 / 0.12), 0.24, 0.005);  // k = 0.76 at speed 100
}

TEST(Glide, SnapsOnlyWhenAllFourAreWithinTheTolerance) {
  const Window crop{0, 0, 0.5, 0.5};  // tolerance 0.00025
  const Window from{0.1, 0.1, 0.2, 0.2};
  const Window near{0.1002, 0.0998, 0.2002, 0.1998};
  // With zero seconds there is no glide, so the result is either the target by snapping or `from`
  // unchanged. Offsets of 0.0002 are within the tolerance; the single 0.0003 below stops the snap
  // for all four values.
  EXPECT_EQ(glide(from, near, crop, 0.0, 50), near);
  const Window one_off{0.1002, 0.0998, 0.2002, 0.1997};
  EXPECT_EQ(glide(from, one_off, crop, 0.0, 50), from);
}

}  // namespace
