// Forged sample counts and sizes are refused before anything of their claimed size is
// reserved (a binary of its own: it replaces the global operator new).
#include <gtest/gtest.h>

#include "edited_fixture.hpp"
#include "mp4_builder.hpp"
#include "test_support/largest_allocation.hpp"
#include "video/av_decoder.hpp"
#include "video/mp4.hpp"
#include "video/video_source.hpp"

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

// Small indexes in large sparse files: with a constant sample size of one
// byte, the count the file could hold is still refused past what a `moov`
// of the largest size read could list, before anything is reserved for it.
TEST(Mp4Limits, SampleCountsInSparseFilesFailWithoutALargeReservation) {
  test_support::TempDir dir;
  struct Case {
    const char* name;
    std::uint32_t count;
    std::uint64_t file_bytes;
  };
  for (const Case& c : {Case{"50,000,000 samples in 50 MB", 50'000'000u, 50'000'000u},
                        Case{"2^32 - 1 samples in 4 GiB", 0xFFFF'FFFFu, 4ull << 30}}) {
    MovieSpec movie;
    TrackSpec& t = movie.tracks[0];
    t.constant_size = 1;
    t.sample_count = c.count;
    t.stsc = {{1, c.count, 1}};  // one chunk that describes them all
    const auto path = dir / "sparse.mp4";
    write_file(path, movie, c.file_bytes);
    test_support::reset_largest_allocation();
    const auto track = video::mp4::open(path);
    ASSERT_FALSE(track) << c.name;
    EXPECT_EQ(track.error(), "malformed sample table") << c.name;
    EXPECT_LT(test_support::largest_allocation(), std::size_t{1} << 20) << c.name;
  }
}

// Every decode buffer is sized from the sample entry: a forged size there is
// refused by the source before any buffer is made.
TEST(SourceLimits, APictureSizeOverTheCapIsRefusedBeforeAnyBuffer) {
  test_support::TempDir dir;
  video_test::Edited copy("solid.mp4");
  copy.size(65535, 65535);
  const auto path = copy.write(dir);
  base::ThreadKeeper threads;
  test_support::reset_largest_allocation();
  const auto source = video::VideoSource::open(path, threads);
  ASSERT_FALSE(source);
  EXPECT_EQ(source.error().display(), "video open: video 65535 x 65535 is larger than 4096 x 4096");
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

// Memory that runs out while a movie is opened fails the opening with the
// demuxer's own text, never as an exception: the movie box read whole, then
// the sample table sized from its counts.
TEST(Mp4Limits, AllocationsThatFailGiveTheDemuxersText) {
  test_support::TempDir dir;
  const auto path = dir / "movie.mp4";
  MovieSpec movie;
  movie.tracks[0] = TrackSpec::samples(60'000, 10);  // a movie box of about 720 KB, samples of 1.4 MB
  write_file(path, movie, 600'000 + 1000);
  ASSERT_TRUE(video::mp4::open(path));
  struct Case {
    const char* name;
    std::size_t limit;
    std::string message;
  };
  for (const Case& c : {Case{"the movie box", 256 << 10, "no readable moov box (not an mp4/mov file?)"},
                        Case{"the sample table", 1 << 20, "malformed sample table"}}) {
    const test_support::AllocationLimit limit(c.limit);
    EXPECT_EQ(video::mp4::open(path).error(), c.message) << c.name;
  }
}

}  // namespace
