#include "player/frame/camera_layer.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using player::frame::CameraLayer;
using player::look::Look;
using player::look::Window;

TEST(CameraLayer, TransformIsCachedUntilLookOrFollowChanges) {
  CameraLayer layer;
  Look look;
  look.crop = {1000, 0, 1000, 0};
  layer.set(look);
  const auto first = layer.transform();
  EXPECT_FLOAT_EQ(first.crop[0], 0.1f);
  EXPECT_FLOAT_EQ(first.crop[2], 0.8f);
  EXPECT_EQ(layer.transform(), first);

  layer.set_follow_window(Window{0.25, 0.5, 0.5, 0.25});
  EXPECT_EQ(layer.transform().crop, (std::array<float, 4>{0.25f, 0.5f, 0.5f, 0.25f}));

  look.rotation = 180;
  layer.set(look);
  EXPECT_FALSE(layer.follow_window());
  EXPECT_EQ(layer.transform().m, (std::array<float, 4>{-1, 0, 0, -1}));
  EXPECT_FLOAT_EQ(layer.transform().crop[0], 0.1f);
}

TEST(CameraLayer, StoresTheLookSanitized) {
  CameraLayer layer;
  Look look;
  look.rect.w = 10;
  layer.set(look);
  EXPECT_EQ(layer.look().rect.w, 64u);
}

}  // namespace
