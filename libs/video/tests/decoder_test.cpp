// The libavcodec decoder on the committed fixtures (made by
// data/make-fixtures.sh): presentation order, sizes and colour flags,
// HEVC, range conversion, colours, seeking, and damaged samples in edited
// copies.
#include <gtest/gtest.h>

#include <algorithm>

#include "edited_fixture.hpp"
#include "test_support/temp_dir.hpp"
#include "video/av_decoder.hpp"
#include "video/mp4.hpp"

namespace {

using namespace video_test;
using video::Error;
using video::av::AvDecoder;
using video::backend::Picture;

// Records a failure and returns null when the file can't be opened; callers assert on the pointer,
// since a fatal assertion isn't possible in a function that returns a value.
std::unique_ptr<AvDecoder> open(const std::filesystem::path& path) {
  auto decoder = AvDecoder::open(path);
  EXPECT_TRUE(decoder) << path << ": " << (decoder ? "" : decoder.error().display());
  return decoder ? std::move(*decoder) : nullptr;
}

// `pictures` and `frames` run in parallel, one entry for each picture delivered; positions in
// `errors` have no tie to them.
struct Decoded {
  std::vector<Picture> pictures;
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<Error> errors;
};

// Every picture up to the end, with the errors met on the way.
Decoded decode_all(AvDecoder& decoder, std::size_t limit = 1000) {
  Decoded out;
  // The limit counts calls, failed ones included, so a decoder that kept reporting errors would
  // still let the loop end.
  for (std::size_t calls = 0; calls < limit; ++calls) {
    std::vector<std::uint8_t> frame;
    auto next = decoder.next(frame);
    if (!next) {
      out.errors.push_back(next.error());
      continue;
    }
    if (!*next) break;
    out.pictures.push_back(**next);
    out.frames.push_back(std::move(frame));
  }
  return out;
}

std::vector<std::int64_t> pts_of(const Decoded& decoded) {
  std::vector<std::int64_t> pts;
  for (const Picture& p : decoded.pictures) pts.push_back(p.pts);
  return pts;
}

TEST(AvDecoder, BFramesComeOutInPresentationOrder) {
  const auto track = video::mp4::open(fixture("bframes.mp4"));
  ASSERT_TRUE(track) << track.error();
  // Samples are listed in decode order; if their times already rose, a decoder that doesn't
  // reorder would pass too.
  ASSERT_FALSE(std::ranges::is_sorted(track->samples, {}, &video::mp4::Sample::pts)) << "the fixture has B-frames";
  auto decoder = open(fixture("bframes.mp4"));
  ASSERT_TRUE(decoder);
  const auto info = decoder->info();
  EXPECT_EQ(info.decoder, "libavcodec software");
  EXPECT_FALSE(info.hardware);
  EXPECT_FALSE(info.full_range);
  EXPECT_FALSE(info.bt709);
  EXPECT_FALSE(info.has_audio);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 36u);
  EXPECT_EQ(info.fps_num, 10u);
  EXPECT_EQ(info.fps_den, 1u);
  EXPECT_EQ(info.duration, track->duration);
  EXPECT_EQ(info.start, track->samples[0].pts);

  const Decoded all = decode_all(*decoder);
  EXPECT_TRUE(all.errors.empty());
  ASSERT_EQ(all.pictures.size(), track->samples.size()) << "every picture comes out before the end";
  std::vector<std::int64_t> sample_pts;
  for (const auto& s : track->samples) sample_pts.push_back(s.pts);
  std::ranges::sort(sample_pts);
  EXPECT_EQ(pts_of(all), sample_pts) << "increasing pts, the smallest first";
  EXPECT_EQ(decoder->info().start, sample_pts.front());
  // 64 × 36 luma bytes plus half as many for chroma: 2304 + 1152 = 64 × 54.
  for (const auto& frame : all.frames) EXPECT_EQ(frame.size(), 64u * 54);
  std::vector<std::uint8_t> frame;
  // An error wouldn't compare equal to `nullopt`, so this also shows that the extra call succeeds.
  EXPECT_EQ(decoder->next(frame), std::nullopt) << "the end stays the end";
}

TEST(AvDecoder, SeeksRestartAtTheKeyFrameAtOrBeforeTheTime) {
  const auto track = video::mp4::open(fixture("bframes.mp4"));
  ASSERT_TRUE(track) << track.error();
  std::vector<std::int64_t> keys;
  for (const auto& s : track->samples)
    if (s.sync) keys.push_back(s.pts);
  ASSERT_EQ(keys.size(), 2u);
  auto decoder = open(fixture("bframes.mp4"));
  ASSERT_TRUE(decoder);
  std::vector<std::uint8_t> frame;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(decoder->next(frame));

  struct Case {
    const char* name;
    std::int64_t time;
    std::int64_t first;
    std::size_t pictures;
  };
  // The fixture holds 20 pictures with the second key frame at the eleventh, so a restart there
  // leaves 10 and a restart at the first leaves 20. A time before the first key frame falls back
  // to that key frame.
  for (const Case& c : {Case{"between the key frames", keys[1] + 3'000'000, keys[1], 10},
                        Case{"at the second key frame", keys[1], keys[1], 10},
                        Case{"before the first key frame", keys[0] - 1, keys[0], 20},
                        Case{"inside the first group", keys[0] + 5'000'000, keys[0], 20}}) {
    // The cases share one decoder, and from the second case on it has already run to its end, so a
    // seek must also bring it back from there.
    ASSERT_TRUE(decoder->seek(c.time)) << c.name;
    const Decoded rest = decode_all(*decoder);
    ASSERT_FALSE(rest.pictures.empty()) << c.name;
    EXPECT_EQ(rest.pictures.front().pts, c.first) << c.name;
    EXPECT_EQ(rest.pictures.size(), c.pictures) << c.name;
    EXPECT_TRUE(std::ranges::is_sorted(pts_of(rest))) << c.name;
  }
}

TEST(AvDecoder, StoredSizesAndColourMatrix) {
  test_support::TempDir dir;
  struct Case {
    const char* name;
    std::string fixture;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> entry_size;
    std::uint32_t width, height;
    bool bt709;
  };
  // An odd size in the sample entry loses its last column and row: 65 x 37 gives 64 x 36. The
  // matrix changes between entry heights 719 and 720, and 719 comes out as 718 rows.
  for (const Case& c : {Case{"odd 65 x 37", "solid.mp4", std::pair{65u, 37u}, 64, 36, false},
                        Case{"height 720", "tall.mp4", std::nullopt, 64, 720, true},
                        Case{"height 719", "tall.mp4", std::pair{64u, 719u}, 64, 718, false}}) {
    Edited copy(c.fixture);
    if (c.entry_size) copy.size(c.entry_size->first, c.entry_size->second);
    auto decoder = open(copy.write(dir));
    ASSERT_TRUE(decoder) << c.name;
    EXPECT_EQ(decoder->info().width, c.width) << c.name;
    EXPECT_EQ(decoder->info().height, c.height) << c.name;
    EXPECT_EQ(decoder->info().bt709, c.bt709) << c.name;
    std::vector<std::uint8_t> frame;
    auto next = decoder->next(frame);
    ASSERT_TRUE(next && *next) << c.name;
    EXPECT_EQ(frame.size(), std::size_t{c.width} * (c.height + c.height / 2)) << c.name;
  }
}

// The mean of `count` bytes from `at`, every `step` bytes.
double mean(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count, std::size_t step = 1) {
  // `count` must not be 0, and the last byte read, at `at + (count - 1) * step`, must lie inside
  // the vector.
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[at + i * step];
  return sum / static_cast<double>(count);
}

TEST(AvDecoder, HevcEightAndTenBitGiveTheSamePictures) {
  std::vector<Decoded> decoded;
  for (const char* name : {"hevc8.mp4", "hevc10.mp4"}) {
    auto decoder = open(fixture(name));
    ASSERT_TRUE(decoder) << name;
    decoded.push_back(decode_all(*decoder));
    EXPECT_TRUE(decoded.back().errors.empty()) << name;
    ASSERT_EQ(decoded.back().pictures.size(), 3u) << name;
  }
  for (std::size_t p = 0; p < 3; ++p) {
    const auto& eight = decoded[0].frames[p];
    const auto& ten = decoded[1].frames[p];
    // Ten-bit video comes out as one byte a sample too, so its frames have the size of 8-bit ones.
    ASSERT_EQ(ten.size(), 64u * 54);
    double difference = 0;
    for (std::size_t i = 0; i < eight.size(); ++i) difference += std::abs(int(eight[i]) - int(ten[i]));
    // The bound is on the average over luma and chroma, so single bytes may differ by more than 4.
    EXPECT_LT(difference / static_cast<double>(eight.size()), 4.0) << "picture " << p;
  }
}

TEST(AvDecoder, ColoursComeOutInVideoRange) {
  constexpr std::size_t kLuma = 64 * 36;
  struct Case {
    const char* name;
    std::string fixture;
    std::vector<std::array<double, 3>> ycbcr;  // per picture
  };
  // For the solid colour, luma is 0.299 × 48 + 0.587 × 80 + 0.114 × 192 = 83.2 in full range, and
  // 16 + 83.2 × 219 / 255 gives 87. Full-range 128 becomes 16 + 128 × 219 / 255 = 126.
  for (const Case& c : {
           // R 0x30, G 0x50, B 0xC0 in BT.601 video range
           Case{"solid", "solid.mp4", std::vector<std::array<double, 3>>(5, {87, 182, 106})},
           // full-range Y 0, 128, 255 scaled into 16..235
           Case{"full range", "full-range.mp4", {{16, 128, 128}, {126, 128, 128}, {235, 128, 128}}},
       }) {
    auto decoder = open(fixture(c.fixture));
    ASSERT_TRUE(decoder) << c.name;
    // The flag describes the frames handed out, so it is false for the full-range file as well:
    // its levels have been converted.
    EXPECT_FALSE(decoder->info().full_range) << c.name;
    const Decoded all = decode_all(*decoder);
    ASSERT_EQ(all.pictures.size(), c.ycbcr.size()) << c.name;
    for (std::size_t p = 0; p < c.ycbcr.size(); ++p) {
      const auto& f = all.frames[p];
      // Lowest and highest luma are both checked, so a stray byte anywhere in the plane fails; a
      // mean would hide it.
      const auto [lo, hi] = std::ranges::minmax(std::span(f).first(kLuma));
      EXPECT_NEAR(lo, c.ycbcr[p][0], 2) << c.name << " " << p;
      EXPECT_NEAR(hi, c.ycbcr[p][0], 2) << c.name << " " << p;
      // Chroma follows luma as interleaved pairs, Cb first: 2304 / 4 = 576 of each, read with a
      // step of 2.
      EXPECT_NEAR(mean(f, kLuma, kLuma / 4, 2), c.ycbcr[p][1], 2) << c.name << " " << p;
      EXPECT_NEAR(mean(f, kLuma + 1, kLuma / 4, 2), c.ycbcr[p][2], 2) << c.name << " " << p;
    }
  }
}

TEST(AvDecoder, DamagedSamplesAreSkippedOrReportedAndDecodingGoesOn) {
  test_support::TempDir dir;
  {
    Edited copy("bframes.mp4");
    copy.last_sample_size(0);
    auto decoder = open(copy.write(dir));
    ASSERT_TRUE(decoder);
    const Decoded all = decode_all(*decoder);
    EXPECT_TRUE(all.errors.empty()) << "a size-0 sample is skipped";
    EXPECT_EQ(all.pictures.size(), 19u);
  }
  {
    Edited copy("bframes.mp4");
    // This size reaches far past the end of the file, so the read comes up short and is reported.
    copy.last_sample_size(0x7FFF'FFFF);
    auto decoder = open(copy.write(dir));
    ASSERT_TRUE(decoder);
    const Decoded all = decode_all(*decoder);
    // One error, not one for each later call: the decoder moves past the failed sample.
    ASSERT_EQ(all.errors.size(), 1u);
    EXPECT_EQ(all.errors[0], Error::decode("read sample: failed to fill whole buffer"));
    EXPECT_EQ(all.errors[0].display(), "video decode: read sample: failed to fill whole buffer");
    EXPECT_EQ(all.pictures.size(), 19u) << "the next calls go on";
  }
}

TEST(AvDecoder, OpenFailures) {
  test_support::TempDir dir;
  const auto missing = AvDecoder::open(dir / "missing.mp4");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "video open: no readable moov box (not an mp4/mov file?)");

  Edited copy("bframes.mp4");
  // No sequence sets: the picture-set count is then read from the first
  // set's length (0), so the record holds no parameter set at all.
  copy.bytes[find_after(copy.bytes, "stsd", "avcC") + 4 + 5] = static_cast<char>(0xE0);
  const auto empty = AvDecoder::open(copy.write(dir));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), Error::open("no parameter sets"));
}

TEST(VideoError, DisplayTexts) {
  using Kind = Error::Kind;
  // The two kinds built without a detail text print a fixed sentence.
  for (const auto& [error, text] : std::vector<std::pair<Error, std::string>>{
           {Error::open("x"), "video open: x"},
           {Error::decode("y"), "video decode: y"},
           {Error{Kind::WorkerStopped, {}}, "video worker stopped"},
           {Error{Kind::EndOfStream, {}}, "video end of stream"},
           {Error{Kind::Unsupported, "z"}, "video unsupported: z"}}) {
    EXPECT_EQ(error.display(), text);
  }
}

}  // namespace
