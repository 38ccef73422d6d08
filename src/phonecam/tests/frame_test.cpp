// The frame command: its headers, its body kind and what reaches the slot.
#include <gtest/gtest.h>

#include "phonecam/frame.hpp"

namespace phonecam {
namespace {

namespace phone = player_pool::phone;

shell::Body raw(std::vector<shell::Header> headers, std::size_t bytes) {
  return shell::RawBody{std::vector<std::uint8_t>(bytes, 0x80), std::move(headers)};
}

std::string outcome(const std::expected<void, std::string>& done) { return done ? "ok" : done.error(); }

TEST(FrameMeta, ReadsTheFourHeaders) {
  const std::vector<shell::Header> base = {{"x-w", "64"}, {"X-H", "+48"}, {"x-fmt", "NV12"}};
  const struct {
    std::vector<shell::Header> extra;
    std::string want;  // "w h format rotation" or the error
  } cases[] = {
      {{}, "64 48 1 0"},
      {{{"x-rot", "270"}}, "64 48 1 270"},
      // A value that is not visible ASCII counts as absent: rotation 0.
      {{{"x-rot", "9\xC2\xB0"}}, "64 48 1 0"},
      {{{"x-rot", "45"}}, "frame rotation header unknown"},
  };
  for (const auto& c : cases) {
    auto headers = base;
    headers.insert(headers.end(), c.extra.begin(), c.extra.end());
    const auto meta = frame_meta(headers);
    const std::string got = meta ? std::to_string(meta->width) + " " + std::to_string(meta->height) + " " +
                                       std::to_string(static_cast<int>(meta->format)) + " " + std::to_string(meta->rotation)
                                 : meta.error();
    EXPECT_EQ(got, c.want);
  }
  const struct {
    std::vector<shell::Header> headers;
    std::string error;
  } refused[] = {
      {{{"x-h", "48"}, {"x-fmt", "NV12"}}, "frame size headers missing"},
      {{{"x-w", "-64"}, {"x-h", "48"}, {"x-fmt", "NV12"}}, "frame size headers missing"},
      {{{"x-w", "4294967296"}, {"x-h", "48"}, {"x-fmt", "NV12"}}, "frame size headers missing"},
      {{{"x-w", "64"}, {"x-h", "48"}}, "frame format header missing or unknown"},
      {{{"x-w", "64"}, {"x-h", "48"}, {"x-fmt", "nv12"}}, "frame format header missing or unknown"},
  };
  for (const auto& r : refused) EXPECT_EQ(frame_meta(r.headers).error(), r.error);
}

TEST(FrameCommand, StoresCheckedRawFramesOnly) {
  const auto slot = std::make_shared<phone::PhoneSlot>();
  phone::PhoneCamera camera(slot);
  const std::vector<shell::Header> nv12 = {{"x-w", "64"}, {"x-h", "48"}, {"x-fmt", "NV12"}, {"x-rot", "\xFF"}};
  EXPECT_EQ(outcome(phonecam_frame(*slot, raw(nv12, 4608))), "ok");
  const auto frame = camera.next_frame();
  ASSERT_TRUE(frame && *frame);
  EXPECT_EQ((*frame)->width, 64u);  // stored with rotation 0
  EXPECT_EQ((*frame)->height, 48u);

  EXPECT_EQ(outcome(phonecam_frame(*slot, raw(nv12, 4607))), "frame is 4607 bytes, 64x48 Nv12 needs 4608");
  EXPECT_EQ(outcome(phonecam_frame(*slot, raw({{"x-w", "63"}, {"x-h", "48"}, {"x-fmt", "BGRA"}}, 63 * 48 * 4))),
            "frame size must be even and non-zero, got 63x48");
  EXPECT_EQ(outcome(phonecam_frame(*slot, shell::JsonBody{R"({"w":64})"})), "frame body must be raw bytes");
  const auto none = camera.next_frame();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

}  // namespace
}  // namespace phonecam
