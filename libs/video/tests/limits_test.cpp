// Forged sample counts and sizes are refused before anything of their claimed size is
// reserved (a binary of its own: it replaces the global operator new).
#include <gtest/gtest.h>

#include "edited_fixture.hpp"
#include "mp4_builder.hpp"
#include "test_support/largest_allocation.hpp"
#include "video/av_decoder.hpp"
#include "video/mp4.hpp"

namespace {

using namespace mp4_test;

TEST(Mp4Limits, AConstantSizeClaimingBillionsOfSamplesFailsWithoutALargeReservation) {
  struct Case {
    const char* name;
    std::vector<std::array<std::uint32_t, 3>> stsc;
  };
  for (const Case& c : {Case{"a chunk map of few samples", {{1, 1, 1}}},
                        Case{"4,000,000,000 samples in one chunk", {{1, 4'000'000'000u, 1}}}}) {
    MovieSpec movie;
    TrackSpec& t = movie.tracks[0];
    t.constant_size = 100;
    t.sample_count = 4'000'000'000u;
    t.stsc = c.stsc;
    const Bytes moov = moov_payload(movie);
    test_support::reset_largest_allocation();
    const auto track = video::mp4::parse_moov({reinterpret_cast<const std::uint8_t*>(moov.data()), moov.size()},
                                                   1 << 20);
    ASSERT_FALSE(track) << c.name;
    EXPECT_EQ(track.error(), "malformed sample table") << c.name;
    EXPECT_LT(test_support::largest_allocation(), std::size_t{1} << 20) << c.name;
  }
}

TEST(Mp4Limits, AConstantSizeReservesNoMoreThanTheChunkMapDescribes) {
  MovieSpec movie;
  TrackSpec& t = movie.tracks[0];
  t.constant_size = 1;
  t.sample_count = 500'000'000u;  // fits a file of 1 GiB at one byte each
  t.chunks = {1000, 2000};        // but the map describes two
  const Bytes moov = moov_payload(movie);
  test_support::reset_largest_allocation();
  const auto track =
      video::mp4::parse_moov({reinterpret_cast<const std::uint8_t*>(moov.data()), moov.size()}, 1ull << 30);
  ASSERT_FALSE(track);
  EXPECT_EQ(track.error(), "malformed sample table");
  EXPECT_LT(test_support::largest_allocation(), std::size_t{1} << 20);
}

// A sample claiming 4 GiB past the end of the file: the read buffer is sized
// from the samples inside the file, and reading that one fails.
TEST(DecoderLimits, AForgedSampleSizeAllocatesNothingOfItsSize) {
  test_support::TempDir dir;
  video_test::Edited copy("bframes.mp4");
  copy.last_sample_size(0xFFFF'FFFF);
  test_support::reset_largest_allocation();
  auto decoder = video::av::AvDecoder::open(copy.write(dir));
  ASSERT_TRUE(decoder) << decoder.error().display();
  std::vector<std::uint8_t> frame;
  std::vector<std::string> errors;
  for (int calls = 0; calls < 100; ++calls) {
    auto next = (*decoder)->next(frame);
    if (!next) errors.push_back(next.error().text);
    if (next && !*next) break;
  }
  EXPECT_EQ(errors, std::vector<std::string>{"read sample: failed to fill whole buffer"});
  EXPECT_LT(test_support::largest_allocation(), std::size_t{1} << 20);
}

}  // namespace
