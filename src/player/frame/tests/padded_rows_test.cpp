// A frame drawn into rows with a stride of their own, as a sink's surface
// lays them out, is the packed frame byte for byte, and the padding between
// rows is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "player/frame/blend.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/output.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace {

namespace frame = player::frame;
using namespace player::frame::testing;
using frame::kBgraBytes;
using frame::kNv12Bytes;
using frame::kRowBytes;
using player::look::Look;

constexpr std::uint32_t kHeight = vcam_core::kOutputSize.height;
// Rounds the row length up to the next multiple of 64: a row of 4320 bytes would take 4352 and
// leave 32 bytes of padding.
constexpr std::size_t kStride = (kRowBytes + 63) / 64 * 64;  // a surface's rows, 64-byte aligned
constexpr std::uint8_t kPadding = 0xA5;

// A picture with something different in every pixel, premultiplied and half clear.
std::vector<std::uint8_t> patterned(std::uint8_t seed) {
  std::vector<std::uint8_t> px(kBgraBytes);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    // A pixel is clear while (7 x index + seed) mod 256 is below 128; otherwise its alpha is
    // (index + seed) mod 256. With seed 3, pixel 0 gives 3 and is clear, while pixel 18 gives 129
    // and gets alpha 21.
    const auto a = static_cast<std::uint8_t>((i / 4 * 7 + seed) % 256 < 128 ? 0 : (i / 4 + seed) % 256);
    // The remainder by a + 1 keeps a colour at or below its alpha, as premultiplied pixels need,
    // and leaves 0 where alpha is 0 without dividing by zero. Pixel 18 with seed 3 gets 57 % 22 =
    // 13 in its first channel.
    for (int c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>(((i / 4) * (c + 3) + seed) % (a + 1u));
    px[i + 3] = a;
  }
  return px;
}

struct Drawn {
  std::vector<std::uint8_t> rows, nv12;
};

// Builds the camera layer and the frame layers afresh on each call, so nothing carries over from
// the packed draw to the padded one.
Drawn draw(const frame::FrameInputs& in, const Look& look, std::size_t stride) {
  frame::CameraLayer layer;
  layer.set(look);
  frame::FrameLayers layers;
  auto ready = layers.prepare(in, layer);
  EXPECT_TRUE(ready && *ready);
  // Filling the rows with kPadding first lets the test see a write past the end of a row as a
  // changed byte.
  Drawn d{std::vector<std::uint8_t>(stride * kHeight, kPadding), std::vector<std::uint8_t>(kNv12Bytes, 0)};
  layers.draw({d.rows.data(), stride}, d.nv12.data());
  return d;
}

TEST(PaddedRows, EveryLayerDrawsTheSameBytesAsIntoAPackedFrame) {
  const auto camera = coords(1281, 719);  // odd width, enlarged
  const auto portrait = coords(1080, 1920);
  // Blue 51, green 217, red 0: the 0x00D933 that the keyed row tests use for a keyed-out wall.
  const auto clip = solid(641, 361, {51, 217, 0});
  const auto light = coords(300, 500);
  const std::vector<std::uint8_t> overlay = patterned(3), scene = patterned(11);
  std::vector<std::uint8_t> back(kBgraBytes);
  for (std::size_t i = 0; i < back.size(); ++i) back[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 13);
  // Passed beside the overlay in the second case and left out in the fourth, so the same overlay
  // is drawn both ways.
  const std::vector<std::uint8_t> rows = frame::painted_rows(overlay, vcam_core::kOutputSize.width);

  Look keyed;
  keyed.green.on = true;
  keyed.rect = {100, 200, 700, 900};
  keyed.brightness = 20;
  Look graded;
  graded.saturation = -40;
  graded.rotation = 90;
  graded.crop = {2500, 2500, 2500, 2500};
  struct Case {
    const char* name;
    frame::FrameInputs in;
    Look look;
  };
  for (const Case& c : {
           Case{"camera", {.camera = &camera}, Look{}},
           Case{"keyed camera in a rectangle", {.camera = &portrait, .overlay = overlay, .overlay_rows = rows}, keyed},
           Case{"graded turned camera, clip keyed", {.camera = &camera, .clip = {&clip, 200, frame::ClipKey::Green}},
                graded},
           Case{"standby card, light clip, overlay", {.overlay = overlay, .clip = {&light, 255, frame::ClipKey::LightOnBlack}},
                Look{}},
           Case{"scene over its back", {.camera = &camera, .camera_shown = false, .back = back, .scene = scene}, Look{}},
       }) {
    const Drawn packed = draw(c.in, c.look, kRowBytes);
    const Drawn padded = draw(c.in, c.look, kStride);
    // The stride applies to the BGRA rows alone, so the NV12 pictures must match as whole buffers.
    EXPECT_EQ(padded.nv12, packed.nv12) << c.name;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = padded.rows.data() + y * kStride;
      ASSERT_EQ(std::memcmp(row, packed.rows.data() + y * kRowBytes, kRowBytes), 0) << c.name << " row " << y;
      ASSERT_EQ(std::count(row + kRowBytes, row + kStride, kPadding), static_cast<long>(kStride - kRowBytes))
          << c.name << " padding of row " << y;
    }
  }
}

}  // namespace
