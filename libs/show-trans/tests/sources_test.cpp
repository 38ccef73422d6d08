/*
 * Checks how a source folder becomes a packed clip, from the meta text to the stored pixels. Most
 * cases sit in one table: each takes the valid stinger, changes it in memory or on disk, packs it,
 * and compares either the whole error text or the decoded frames. The smaller tests pin the parts
 * that packing relies on or reports with: reason names, meta errors, target sizes, the downscale
 * arithmetic and the text for frame ranges.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "show_trans/clip/downscale.hpp"
#include "show_trans/clip/frames.hpp"
#include "show_trans/clip/meta.hpp"
#include "show_trans/clip/validate.hpp"
#include "sources.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using namespace show_trans::clip;
using namespace show_trans_test;
using show_trans::TransitionReason;
using testing::HasSubstr;

TEST(ReasonFromName, KeepsLettersAndDigitsInAnyCase) {
  using show_trans::reason_from_name;
  EXPECT_EQ(reason_from_name("Camera-Switch"), TransitionReason::CameraSwitch);
  EXPECT_EQ(reason_from_name("camera switch"), TransitionReason::CameraSwitch);
  EXPECT_EQ(reason_from_name("CAMERASWITCH"), TransitionReason::CameraSwitch);
  EXPECT_EQ(reason_from_name("world_change"), TransitionReason::WorldChange);
  // The two bytes of the accented letter are dropped like punctuation. The blank after them also
  // ends the hex escape; an E directly behind it would be read as one more hex digit.
  EXPECT_EQ(reason_from_name("Round\xc3\xa9 End"), TransitionReason::RoundEnd);
  EXPECT_EQ(reason_from_name("random"), TransitionReason::Random);
  EXPECT_EQ(reason_from_name(""), std::nullopt);
  EXPECT_EQ(reason_from_name("cut"), std::nullopt);
}

// What a case expects of the packed clip, when it packs.
using PackCheck = std::function<void(const Pack&)>;

struct SourceCase {
  const char* what;
  std::function<void(ClipSource&)> change;
  std::string error;  // "" when the clip packs
  // Runs only when `error` is empty, since a refused clip has no pack to look at.
  PackCheck check = {};
  // Applied after the source is written (frame files of other kinds).
  std::function<void(const std::filesystem::path&)> after_writing = {};
};

Frame decoded(const Pack& pack, std::uint32_t k) {
  Frame out;
  const auto result = pack.decode_into(k, out);
  // The streamed error is evaluated only when the expectation fails, so error() is not called on a
  // successful result.
  EXPECT_TRUE(result) << result.error();
  return out;
}

Frame with_pixel_alpha(Frame frame, std::uint8_t alpha) {
  // Byte 3 is the alpha of the first pixel. One deviating pixel is enough, because the clear and
  // cover rules bind every pixel of a frame.
  frame[3] = alpha;
  return frame;
}

TEST(ValidateAndPack, ChecksEachSourceAsTheRulesSay) {
  test_support::TempDir dir;
  const std::string frame3 = frame_path(dir / "clip", 3).string();
  // Many cases stand in pairs on either side of a limit: alpha 8 is still clear and 9 is not, 250
  // still covers and 249 does not. Times map to the nearest frame at 60 fps: 83 ms is 4.98 frames,
  // so it counts as frame 5, the last one, and is refused, while 67 ms is 4.02 and counts as frame
  // 4.
  const SourceCase cases[] = {
      {"a valid stinger", [](ClipSource&) {}, "",
       [](const Pack& p) {
         // 33 ms x 60 / 1000 is 1.98, which must round to frame 2 rather than be cut to 1. The
         // later case with cover_ms 50 leaves cover_frame at 2 yet expects 3 here, so this value
         // follows the time and not that key.
         EXPECT_EQ(p.header.cover, 2u);
         EXPECT_EQ(p.header.cover_end, 3u);
         EXPECT_EQ(p.header.cover_ms, 33u);
         EXPECT_EQ(p.header.mood, std::vector<std::string>{"calm"});
         EXPECT_EQ(p.header.style, "ink");
         EXPECT_EQ(p.header.width, kCanvasWidth);
         // Half-covering frames are premultiplied: (200 x 128 + 127) / 255.
         EXPECT_EQ(decoded(p, 1)[0], 100);
         EXPECT_EQ(decoded(p, 2), flat_frame(255));
       }},
      {"fps 30", [](ClipSource& c) { c.meta["fps"] = "30"; }, "clip: fps 30 is not 60"},
      {"a landscape meta against the portrait canvas",
       [](ClipSource& c) { std::swap(c.meta["width"], c.meta["height"]); }, "clip: meta size 16x8 is not the canvas 8x16"},
      {"two frames", [](ClipSource& c) { c.meta["frames"] = "2"; }, "clip: 2 frames, need at least 3"},
      {"reasons spelled three ways",
       [](ClipSource& c) { c.meta["reasons"] = R"(["Camera-Switch","camera_switch","random"])"; }, "",
       [](const Pack& p) {
         // Both spellings of the camera switch reduce to the same reason, which is then kept once.
         EXPECT_EQ(p.header.reasons, (std::vector{TransitionReason::CameraSwitch, TransitionReason::Random}));
       }},
      {"an unknown reason", [](ClipSource& c) { c.meta["reasons"] = R"(["random","cut"])"; },
       "clip: unknown reason \"cut\""},
      {"no reasons", [](ClipSource& c) { c.meta["reasons"] = "[]"; }, "clip: no reasons"},
      {"an accent of 24 frames is 400 ms", [](ClipSource& c) { c = accent("clip", 24); }, "",
       [](const Pack& p) {
         // 24 frames at 60 fps last exactly 400 ms, the longest an accent may be. The next case
         // has one more frame, 416.7 ms, reported as 417.
         EXPECT_TRUE(p.header.accent);
         EXPECT_EQ(p.header.cover, 0u);
         EXPECT_EQ(p.index.size(), 24u);
       }},
      {"an accent of 25 frames", [](ClipSource& c) { c = accent("clip", 25); },
       "clip: accent is 417 ms, longer than 400 ms"},
      {"cover from frame 0", [](ClipSource& c) { c.meta["cover_frame"] = "0"; },
       "clip: meta cover 0..=3 of 6 frames: need at least 2 cover frames strictly between the first and last"},
      {"a one-frame cover", [](ClipSource& c) { c.meta["cover_end_frame"] = "2"; },
       "clip: meta cover 2..=2 of 6 frames: need at least 2 cover frames strictly between the first and last"},
      {"a cover up to the last frame", [](ClipSource& c) { c.meta["cover_end_frame"] = "5"; },
       "clip: meta cover 2..=5 of 6 frames: need at least 2 cover frames strictly between the first and last"},
      {"no cover_ms", [](ClipSource& c) { c.meta["cover_ms"] = "null"; },
       "clip: meta has no cover_ms (ms from clip start to the first fully covering frame)"},
      {"cover_ms at the length", [](ClipSource& c) { c.meta["cover_ms"] = "100"; },
       "clip: cover_ms 100 is outside the clip (0..100 ms, 6 frames)"},
      {"cover_ms in the last frame", [](ClipSource& c) { c.meta["cover_ms"] = "83"; },
       "clip: cover_ms 83 is outside the clip (0..100 ms, 6 frames)"},
      {"cover_ms in the last-but-one frame passes the time check", [](ClipSource& c) { c.meta["cover_ms"] = "67"; },
       "clip: cover_ms 67 (frame 4) disagrees with the pixels: first fully covered frame 2 (33 ms); pixels cover "
       "frames 2..=3"},
      {"alpha 8 in the first frame", [](ClipSource& c) { c.frames[0] = with_pixel_alpha(c.frames[0], 8); }, ""},
      {"alpha 9 in the first frame", [](ClipSource& c) { c.frames[0] = with_pixel_alpha(c.frames[0], 9); },
       "clip: first frame 0 is not clear (max alpha 9 > 8)"},
      {"alpha 9 in the last frame", [](ClipSource& c) { c.frames[5] = with_pixel_alpha(c.frames[5], 9); },
       "clip: last frame 5 is not clear (max alpha 9 > 8)"},
      {"alpha 249 in a cover frame", [](ClipSource& c) { c.frames[2] = with_pixel_alpha(c.frames[2], 249); },
       "clip: meta cover 2..=3 is not fully covered (every alpha >= 250); pixels cover frames 3..=3"},
      {"alphas 250 to 254 in a cover frame are stored opaque",
       [](ClipSource& c) {
         // The alpha bytes sit at 3, 7, 11, 15, 19 and so on, so i % 5 runs through 3, 2, 1, 0, 4
         // and all five values from 250 to 254 occur. The expected red stays 200: premultiplying
         // by 253 would have given 198, so the alpha is raised to 255 first.
         for (std::size_t i = 3; i < c.frames[2].size(); i += 4) c.frames[2][i] = static_cast<std::uint8_t>(250 + i % 5);
       },
       "", [](const Pack& p) { EXPECT_EQ(decoded(p, 2), flat_frame(255)); }},
      {"cover_ms one frame after the first covered frame",
       [](ClipSource& c) { c.meta["cover_ms"] = "50"; }, "",
       [](const Pack& p) { EXPECT_EQ(p.header.cover, 3u); }},
      {"cover_ms two frames after the first covered frame",
       [](ClipSource& c) {
         // The extra opaque frame makes frames 2 to 4 cover, and frames and cover_end_frame are
         // raised to match. Frame 4 is then itself covered and inside the clip, so the only thing
         // left to refuse is its distance of two frames from the first covered one; the case
         // before shows that one frame is accepted.
         c.meta["frames"] = "7";
         c.meta["cover_end_frame"] = "4";
         c.meta["cover_ms"] = "67";
         c.frames.insert(c.frames.begin() + 2, flat_frame(255));
       },
       "clip: cover_ms 67 (frame 4) disagrees with the pixels: first fully covered frame 2 (33 ms); pixels cover "
       "frames 2..=4"},
      {"a missing frame", [](ClipSource& c) { c.frames.pop_back(); },
       "clip: " + frame_path(dir / "clip", 5).string() + ": No such file or directory"},
      {"a frame of another size", [](ClipSource&) {}, "clip: " + frame3 + ": 4x4, expected 8x16", {},
       [](const std::filesystem::path& folder) { write_bytes(frame_path(folder, 3), rgba_png(Frame(64, 255), 4, 4)); }},
      {"a WebP without alpha beside a missing PNG is read as opaque", [](ClipSource&) {}, "",
       [](const Pack& p) { EXPECT_EQ(decoded(p, 1), flat_frame(255, 1, 2, 3)); },
       [](const std::filesystem::path& folder) {
         // The PNG has to go, since it would be read in preference to the WebP. The new frame 1 is
         // opaque, so the pixels now cover from frame 1, and cover_ms still passes because its
         // frame 2 is just one later.
         std::filesystem::remove(frame_path(folder, 1));
         write_bytes(webp_frame_path(folder, 1), webp_file(flat_frame(255, 1, 2, 3), false));
       }},
      {"a PNG beside a WebP is read", [](ClipSource&) {}, "",
       [](const Pack& p) { EXPECT_EQ(decoded(p, 3), flat_frame(255)); },
       [](const std::filesystem::path& folder) {
         // Both files are opaque and pass the cover check, so only the differing colour tells
         // which one was read.
         write_bytes(webp_frame_path(folder, 3), webp_file(flat_frame(255, 1, 2, 3), true));
       }},
      {"a 16-bit RGBA frame", [](ClipSource&) {}, "",
       [](const Pack& p) { EXPECT_EQ(decoded(p, 3), flat_frame(255, 0x12, 0x34, 0x56)); },
       [](const std::filesystem::path& folder) {
         // PNG stores 16-bit samples high byte first. Red 0x12ff must come out as 0x12, which
         // shows that the low byte is dropped; rounding would give 0x13.
         std::vector<std::uint8_t> rows;
         for (std::uint32_t i = 0; i < kCanvasWidth * kCanvasHeight; ++i)
           rows.insert(rows.end(), {0x12, 0xff, 0x34, 0, 0x56, 1, 0xff, 0xff});
         write_bytes(frame_path(folder, 3),
                     test_support::encode_png({kCanvasWidth, kCanvasHeight, PNG_COLOR_TYPE_RGB_ALPHA, 16, rows}));
       }},
      {"an indexed frame with transparency", [](ClipSource&) {}, "",
       [](const Pack& p) { EXPECT_EQ(decoded(p, 0), flat_frame(0, 0, 0, 0)); },
       [](const std::filesystem::path& folder) {
         // Every pixel points at palette entry 0, the colour 9, 9, 9 with alpha 0. Premultiplying
         // turns the colour to 0 as well, and the frame counts as clear, as the first frame must.
         write_bytes(frame_path(folder, 0),
                     test_support::encode_png({kCanvasWidth, kCanvasHeight, PNG_COLOR_TYPE_PALETTE, 8,
                                             std::vector<std::uint8_t>(kCanvasWidth * kCanvasHeight, 0),
                                             {{9, 9, 9}}, {0}}));
       }},
      {"an RGB frame without transparency", [](ClipSource&) {}, "clip: " + frame3 + ": Rgb Eight, expected 8-bit RGBA with alpha",
       {},
       [](const std::filesystem::path& folder) {
         // A PNG without alpha is refused, unlike the WebP without alpha above, which is taken as
         // opaque.
         write_bytes(frame_path(folder, 3),
                     test_support::encode_png({kCanvasWidth, kCanvasHeight, PNG_COLOR_TYPE_RGB, 8,
                                             std::vector<std::uint8_t>(kCanvasWidth * kCanvasHeight * 3, 7)}));
       }},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Frame files of the previous case would otherwise survive: a leftover frame 5 would hide the
    // missing frame, and a leftover WebP could stand in for a removed PNG.
    std::filesystem::remove_all(dir / "clip");
    ClipSource source = stinger("clip");
    c.change(source);
    write_source(dir / "clip", source);
    // Must follow write_source, which would overwrite a PNG replaced earlier.
    if (c.after_writing) c.after_writing(dir / "clip");
    const auto pack = validate_and_pack_scaled(dir / "clip", kCanvasWidth, kCanvasHeight, 1.0f);
    if (!c.error.empty()) {
      // A failed ASSERT leaves the whole test, so the remaining cases do not run; a failed EXPECT
      // lets the loop go on.
      ASSERT_FALSE(pack);
      EXPECT_EQ(pack.error(), c.error);
      continue;
    }
    ASSERT_TRUE(pack) << pack.error();
    EXPECT_FALSE(pack->file);
    EXPECT_EQ(pack->index.size(), pack->header.frames);
    if (c.check) c.check(*pack);
  }
}

TEST(ValidateAndPack, DescriptionErrorsNameTheMetaFile) {
  test_support::TempDir dir;
  const std::string meta = (dir / "clip" / "meta.json").string();
  ClipSource source = stinger("clip");
  source.meta.erase("id");
  write_source(dir / "clip", source);
  EXPECT_THAT(validate_and_pack_scaled(dir / "clip", kCanvasWidth, kCanvasHeight, 1.0f).error(),
              testing::StartsWith(meta + ": missing field `id`"));
  source = stinger("clip");
  // Reading must still succeed with an extra key, and with an array or a plain string under
  // cover_assist and params.
  source.meta["extra"] = "{\"any\": [1]}";
  source.meta["cover_assist"] = "[1, {\"x\": null}]";
  source.meta["params"] = "\"p\"";
  write_source(dir / "clip", source);
  EXPECT_TRUE(read_meta(dir / "clip"));
  // Written by hand because the map in ClipSource cannot hold one key twice. The other fields are
  // absent too, yet the duplicate is what gets reported.
  write_bytes(dir / "clip" / "meta.json", {'{', '"', 'i', 'd', '"', ':', '"', 'a', '"', ',', '"', 'i', 'd', '"', ':', '"', 'b', '"', '}'});
  EXPECT_THAT(read_meta(dir / "clip").error(), testing::StartsWith(meta + ": duplicate field `id`"));
  std::filesystem::remove(dir / "clip" / "meta.json");
  EXPECT_EQ(read_meta(dir / "clip").error(), meta + ": No such file or directory");
}

TEST(ValidateAndPack, ScalesThePackedFrames) {
  EXPECT_EQ(target_size(1080, 1920, 0.5f), (Size{540, 960}));
  // 1080 x 0.0001 is about 0.1 and would round to 0, so each side is held at 1 pixel or more.
  EXPECT_EQ(target_size(1080, 1920, 0.0001f), (Size{1, 1}));
  // 5 x 0.5 is 2.5 and becomes 3, where rounding halves to even would give 2.
  EXPECT_EQ(target_size(5, 3, 0.5f), (Size{3, 2}));  // halves round away from zero
  test_support::TempDir dir;
  write_source(dir / "clip", stinger("clip"));
  const auto half = validate_and_pack_scaled(dir / "clip", kCanvasWidth, kCanvasHeight, 0.5f);
  ASSERT_TRUE(half) << half.error();
  EXPECT_EQ(half->header.width, 4u);
  EXPECT_EQ(half->header.height, 8u);
  // 0.5 is exact in binary, so comparing floats for equality holds here.
  EXPECT_EQ(half->header.scale, 0.5f);
  EXPECT_THAT(header_json(half->header), HasSubstr("\"scale\":0.5"));
  const auto tiny = validate_and_pack_scaled(dir / "clip", kCanvasWidth, kCanvasHeight, 0.0001f);
  ASSERT_TRUE(tiny) << tiny.error();
  EXPECT_EQ(tiny->header.width, 1u);
  EXPECT_EQ(tiny->header.height, 1u);
  EXPECT_EQ(decoded(*tiny, 2).size(), 4u);
}

TEST(Downscale, AveragesBoxesWithTheOrderedDither) {
  // 4 x 4 to 2 x 2: each box holds four pixels of values 0, 1, 2, 3 (sum 6).
  Frame source;
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) {
      // The pattern repeats every two pixels, so all four boxes average 1.5 and only the threshold
      // decides between 1 and 2.
      const auto v = static_cast<std::uint8_t>((y % 2) * 2 + x % 2);
      source.insert(source.end(), {v, v, v, v});
    }
  // (32 x 6 + 4 x T) / 128 with T = 1, 17 (row 0) and 25, 9 (row 1): 192 + 4T over 128.
  const Frame expected = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
  // With thresholds 1, 17, 25 and 9 the sums are 196, 260, 292 and 228, which divided by 128 give
  // 1, 2, 2 and 1.
  EXPECT_EQ(downscale(source, 4, 4, 2, 2), expected);

  // A single source pixel of 100: (3200 + T) / 32 is 100 for every threshold below 32.
  EXPECT_EQ(downscale(Frame{100, 100, 100, 100}, 1, 1, 3, 1), Frame(12, 100));
  // 3 wide to 2: boxes [0, 1) and [1, 3), with thresholds 1 and 17.
  const Frame row = {10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0};
  // For a box of n pixels the value is (32 x sum + n x T) / (32 x n), cut to a whole number, so
  // boxes of unequal size share one rule. Only red is set; a pixel has 4 bytes, so the second
  // output's red is at index 4.
  const Frame halves = downscale(row, 3, 1, 2, 1);
  EXPECT_EQ(halves[0], 10);                    // (320 + 1) / 32
  EXPECT_EQ(halves[4], (32 * 23 + 2 * 17) / 64);  // 12 (11.5 rounded up by the 17/32 threshold)
}

TEST(Runs, ListsTheStretchesOfSetFlags) {
  EXPECT_EQ(runs({}), "none");
  EXPECT_EQ(runs({false, false}), "none");
  EXPECT_EQ(runs({false, true, false}), "1..=1");
  // Both ends are inclusive, so a lone flag reads 3..=3, and a stretch that reaches the end of the
  // list is still closed and listed. The cover errors above show frame ranges in this same form.
  EXPECT_EQ(runs({true, true, false, true, false, true, true, true}), "0..=1, 3..=3, 5..=7");
}

}  // namespace
