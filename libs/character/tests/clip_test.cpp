// The animation clip reader.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "character/clip.hpp"
#include "clip_writer.hpp"

namespace {

using namespace character_test;
namespace clip = character::clip;
using character::math::Quat;

// Success becomes the text "read", so accepted and rejected files can both be checked by comparing
// strings.
std::string clip_error_text(const Bytes& bytes) {
  const auto decoded = clip::read(bytes);
  return decoded ? "read" : decoded.error().display();
}

// Each call starts from a fresh valid clip, so a row's change is the only thing wrong with its
// file. The change is made to the fields before writing, and header values such as bones do not
// resize the frame records.
Bytes changed(const std::function<void(ClipFile&)>& change) {
  ClipFile file = clip_file(2, 3);
  change(file);
  return file.bytes();
}

// The header rows leave the file's length as it was, so their expected texts also require header
// checks to come before the length check. A bone count of 256, for instance, must not be reported
// as a bad length.
TEST(ClipFile, EveryMalformedFileGivesItsText) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // This clip is 108 bytes: 20 of header, 4 of name and 3 frames of 12 + 2 * 8. Claiming a fourth
  // frame adds 28, hence the 136 expected below.
  const Bytes whole = clip_file(2, 3).bytes();
  const std::vector<std::tuple<std::string, Bytes, std::string>> rows = {
      {"19 bytes", Bytes(whole.begin(), whole.begin() + 19), "truncated clip"},
      {"wrong magic", changed([](ClipFile& c) { c.magic = "GKCH"; }), "not an GKAN file"},
      {"version 3", changed([](ClipFile& c) { c.version = 3; }), "unsupported gkan version 3"},
      {"bone count 256", changed([](ClipFile& c) { c.bones = 256; }), "bad gkan header: bone count"},
      {"bone count 0", changed([](ClipFile& c) { c.bones = 0; }), "bad gkan header: bone count"},
      {"frame count 0", changed([](ClipFile& c) { c.frame_count = 0; }), "bad gkan header: frame count"},
      {"fps 0", changed([](ClipFile& c) { c.fps = 0; }), "bad gkan header: fps"},
      {"fps -1", changed([](ClipFile& c) { c.fps = -1; }), "bad gkan header: fps"},
      {"fps NaN", changed([](ClipFile& c) { c.fps = nan; }), "bad gkan header: fps"},
      {"fps infinite", changed([](ClipFile& c) { c.fps = inf; }), "bad gkan header: fps"},
      {"a frame more than the file holds", changed([](ClipFile& c) { c.frame_count = 4; }),
       "gkan length 108, expected 136"},
      {"name not UTF-8", changed([](ClipFile& c) { c.name = "wa\xFFk"; }), "bad gkan header: name"},
      {"NaN root in a later frame", changed([](ClipFile& c) { c.frames[2].root[1] = nan; }),
       "bad gkan header: root translation"},
      {"infinite root", changed([](ClipFile& c) { c.frames[0].root[0] = inf; }), "bad gkan header: root translation"},
  };
  for (const auto& [name, bytes, text] : rows) EXPECT_EQ(clip_error_text(bytes), text) << name;
}

TEST(ClipFile, TheNameIsPaddedAndTheLengthExact) {
  // A 5-byte name takes 8 bytes: 20 + 8 + 2 frames of 12 + 8 bytes.
  const Bytes exact = clip_file(1, 2, "dance").bytes();
  ASSERT_EQ(exact.size(), 68u);
  const auto decoded = clip::read(exact);
  ASSERT_TRUE(decoded) << decoded.error().display();
  EXPECT_EQ(decoded->name, "dance");

  // One byte too many is refused just like one too few, so trailing data is not ignored.
  Bytes longer = exact;
  longer.push_back(std::byte{0});
  EXPECT_EQ(clip_error_text(longer), "gkan length 69, expected 68");
  Bytes shorter = exact;
  shorter.pop_back();
  EXPECT_EQ(clip_error_text(shorter), "gkan length 67, expected 68");
  // The error holds the expected length first, while its text names the actual length first.
  EXPECT_EQ(clip::read(shorter).error(), clip::ClipError(clip::ClipError::BadLength{68, 67}));
}

TEST(ClipFile, RotationsAreNormalisedOrTheIdentity) {
  ClipFile file = clip_file(4, 2);
  // Covers a zero quaternion, the largest positive value, two equal components and the most
  // negative value, which has no positive 16-bit counterpart.
  file.frames[1].rotations = {{0, 0, 0, 0}, {0, 0, 0, 32767}, {16384, 0, 0, 16384}, {-32768, 0, 0, 0}};
  const auto decoded = clip::read(file.bytes());
  ASSERT_TRUE(decoded) << decoded.error().display();
  EXPECT_EQ(decoded->bone_count, 4u);
  EXPECT_EQ(decoded->fps, 30.0f);
  ASSERT_EQ(decoded->rotations.size(), 8u);
  // Rotations are stored frame after frame, so with four bones the second frame starts at index 4.
  // The zero quaternion has no direction and reads as the identity.
  EXPECT_EQ(decoded->rotations[4], Quat::identity());
  EXPECT_EQ(decoded->rotations[5], (Quat{0, 0, 0, 1}));
  EXPECT_NEAR(decoded->rotations[6].x, 0.70710678f, 1e-6);
  EXPECT_EQ(decoded->rotations[6].y, 0.0f);
  EXPECT_NEAR(decoded->rotations[6].w, 0.70710678f, 1e-6);
  // The sign is kept, although the opposite quaternion would describe the same rotation.
  EXPECT_EQ(decoded->rotations[7], (Quat{-1, 0, 0, 0}));
  ASSERT_EQ(decoded->roots.size(), 2u);
  EXPECT_EQ(decoded->roots[1], (character::math::Vec3{0.01f, 0.9f, 0}));
}

// The smallest positive float must pass, so the fps check may not use a threshold above zero or
// require a normal number.
TEST(ClipFile, PositiveSubnormalFpsPasses) {
  ClipFile file = clip_file(1, 1);
  file.fps = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(clip_error_text(file.bytes()), "read");
}

}  // namespace
