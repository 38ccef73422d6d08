// Raw phone frames: the checks on what is posted, and the lane-0 source that
// turns them into upright BGRA.
#include <gtest/gtest.h>

#include "player_pool/phone.hpp"
#include "player_pool/phone_slot.hpp"

namespace player_pool::phone {
namespace {

std::string error_of(const std::expected<void, std::string>& result) { return result ? "" : result.error(); }

TEST(PhoneFrames, Checks) {
  struct Case {
    std::uint32_t w, h;
    PhoneFormat format;
    std::size_t bytes;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {1920, 1080, PhoneFormat::I420, 3'110'400, nullptr},
      {1920, 1080, PhoneFormat::I420, 3'110'401, "frame is 3110401 bytes, 1920x1080 I420 needs 3110400"},
      {1080, 1920, PhoneFormat::Nv12, 3'110'400, nullptr},
      {2, 2, PhoneFormat::Nv12, 5, "frame is 5 bytes, 2x2 Nv12 needs 6"},
      {4, 2, PhoneFormat::Rgba, 31, "frame is 31 bytes, 4x2 Rgba needs 32"},
      {1921, 1080, PhoneFormat::Bgra, 0, "frame size must be even and non-zero, got 1921x1080"},
      {1922, 1080, PhoneFormat::Bgra, 0, "frame larger than 1920 px, got 1922x1080"},
      {0, 1080, PhoneFormat::Bgra, 0, "frame size must be even and non-zero, got 0x1080"},
  };
  for (const auto& c : cases) {
    const auto result = check_frame(c.w, c.h, c.format, c.bytes);
    if (!c.error) EXPECT_TRUE(result) << c.w << "x" << c.h;
    else EXPECT_EQ(error_of(result), c.error);
  }
}

TEST(PhoneFrames, TagsAndRotations) {
  EXPECT_EQ(parse_format("NV12"), PhoneFormat::Nv12);
  EXPECT_EQ(parse_format("BGRA"), PhoneFormat::Bgra);
  EXPECT_EQ(parse_format("nv12"), std::nullopt);
  EXPECT_EQ(parse_format("Nv12"), std::nullopt);
  EXPECT_EQ(parse_rot("+270"), 270);
  EXPECT_EQ(parse_rot("0"), 0);
  EXPECT_EQ(parse_rot("45"), std::nullopt);
  EXPECT_EQ(parse_rot("65626"), std::nullopt) << "90 after a 16-bit overflow";
  EXPECT_EQ(parse_rot(""), std::nullopt);
  EXPECT_EQ(parse_rot("-90"), std::nullopt);
}

// A 4 x 2 BGRA picture whose pixel i has blue byte i.
std::vector<std::uint8_t> numbered() {
  std::vector<std::uint8_t> bytes(4 * 2 * 4, 255);
  for (std::uint8_t i = 0; i < 8; ++i) bytes[i * 4] = i;
  return bytes;
}

std::vector<std::uint8_t> blues(const vcam_core::DecodedFrame& frame) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < frame.data.size(); i += 4) out.push_back(frame.data[i]);
  return out;
}

TEST(PhoneCamera, TurnsPicturesUpright) {
  struct Case {
    std::uint16_t rotation;
    std::uint32_t w, h;
    std::vector<std::uint8_t> order;  // source pixel at each destination pixel
  };
  const Case cases[] = {
      {0, 4, 2, {0, 1, 2, 3, 4, 5, 6, 7}},
      {90, 2, 4, {4, 0, 5, 1, 6, 2, 7, 3}},   // the top-left pixel ends top right
      {180, 4, 2, {7, 6, 5, 4, 3, 2, 1, 0}},  // bottom right
      {270, 2, 4, {3, 7, 2, 6, 1, 5, 0, 4}},  // bottom left
  };
  for (const auto& c : cases) {
    const auto slot = std::make_shared<PhoneSlot>();
    ASSERT_TRUE(slot->put(4, 2, PhoneFormat::Bgra, c.rotation, numbered()));
    PhoneCamera camera(slot);
    auto frame = camera.next_frame();
    ASSERT_TRUE(frame && *frame);
    EXPECT_EQ((*frame)->width, c.w);
    EXPECT_EQ((*frame)->height, c.h);
    EXPECT_EQ(blues(**frame), c.order) << c.rotation;
  }
}

TEST(PhoneCamera, RgbaBecomesBgraAndEachPostIsReadOnce) {
  const auto slot = std::make_shared<PhoneSlot>();
  PhoneCamera camera(slot);
  auto none = camera.next_frame();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none) << "nothing posted yet";
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(slot->put(2, 2, PhoneFormat::Rgba, 90, rgba));
  auto frame = camera.next_frame();
  ASSERT_TRUE(frame && *frame);
  EXPECT_EQ(std::vector<std::uint8_t>((*frame)->data.begin(), (*frame)->data.begin() + 4),
            (std::vector<std::uint8_t>{3, 2, 1, 4})) << "turned, and red and blue exchanged";
  auto again = camera.next_frame();
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
}

TEST(PhoneCamera, ABadPostKeepsThePreviousFrame) {
  const auto slot = std::make_shared<PhoneSlot>();
  ASSERT_TRUE(slot->put(4, 2, PhoneFormat::Bgra, 0, numbered()));
  EXPECT_EQ(error_of(slot->put(4, 2, PhoneFormat::Bgra, 45, numbered())),
            "rotation must be 0, 90, 180 or 270, got 45");
  EXPECT_EQ(error_of(slot->put(3, 2, PhoneFormat::Bgra, 45, numbered())),
            "frame size must be even and non-zero, got 3x2") << "the size is checked first";
  PhoneCamera camera(slot);
  auto frame = camera.next_frame();
  ASSERT_TRUE(frame && *frame) << "the frame already in the slot comes first";
  EXPECT_EQ((*frame)->width, 4u);
}

TEST(PhoneCamera, LaneZeroOpensOnRecentPosts) {
  const Phones phones;
  PhoneSlot& slot = *phones.posted;
  auto closed = open(phones, 0);
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().fault, player::setup::CameraFault::NotConnected);
  EXPECT_FALSE(slot.fresh(10));
  ASSERT_TRUE(slot.put(4, 2, PhoneFormat::Bgra, 0, numbered()));
  EXPECT_TRUE(slot.fresh(3));
  EXPECT_TRUE(open(phones, 0));
  std::vector<player::setup::CameraInfo> listed;
  list_phone(phones, listed, std::nullopt);
  EXPECT_EQ(listed.front(), (player::setup::CameraInfo{"phone", "Phone camera"}));
}

}  // namespace
}  // namespace player_pool::phone
