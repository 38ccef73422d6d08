// The demuxer on built files: finding moov, box sizes, track choice, sample
// entries and parameter sets, the edit-list shift, the sample table walk and
// the frame rate.
#include <gtest/gtest.h>

#include "mp4_builder.hpp"
#include "test_support/temp_dir.hpp"
#include "video/mp4.hpp"

namespace {

using namespace mp4_test;
using video::mp4::Track;

// Builds movies from small specs and compares what the demuxer returns with values worked out by
// hand. `open` writes a real file and is used where box positions or 64-bit sizes matter; `parse`
// hands over the moov payload directly for the rest. Expected times are in units of 100 ns: the
// default duration of 2000 ticks at 1000 per second is 20,000,000, and the default sample step of
// 512 ticks at 12,800 per second is 400,000. Each test changes the default three-sample track only
// where its subject needs it.
class Mp4Test : public ::testing::Test {
 protected:
  // Writes to the same path each time, so a second call in one test replaces the first movie.
  // `trailer` is appended raw after the moov and must bring its own box header.
  std::expected<Track, std::string> open(const MovieSpec& movie, std::uint64_t mdat = 4096, const Bytes& trailer = {}) {
    const auto path = dir_ / "movie.mp4";
    write_file(path, movie, mdat, trailer);
    return video::mp4::open(path);
  }
  test_support::TempDir dir_;
};

// Puts the start code 0, 0, 0, 1 before each unit. The avcC and hvcC records store a 16-bit length
// instead, so comparing with this checks that the demuxer converted the form and kept the order.
std::vector<std::uint8_t> annex_b(std::initializer_list<Bytes> units) {
  std::vector<std::uint8_t> out;
  for (const Bytes& unit : units) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), unit.begin(), unit.end());
  }
  return out;
}

// Takes the moov payload without its box header. `moov` is destroyed on return, so a Track may not
// point into these bytes.
std::expected<Track, std::string> parse(const MovieSpec& movie) {
  const Bytes moov = moov_payload(movie);
  return video::mp4::parse_moov(
      {reinterpret_cast<const std::uint8_t*>(moov.data()), moov.size()}, 1ull << 30);
}

// The mdat needs its 64-bit size to be followed, or the walk never lands on the moov beyond it.
// The last box has size 0, which in MP4 means that it runs to the end of the file, not that its
// header is broken.
TEST_F(Mp4Test, FindsMoovAfterALargeMdatAndBeforeAFinalSizeZeroBox) {
  MovieSpec movie;
  // 5 GiB of sample data (a sparse file), so the mdat has a 64-bit size.
  auto track = open(movie, 5ull << 30, be32(0) + "free" + Bytes(100, 'x'));
  ASSERT_TRUE(track) << track.error();
  EXPECT_EQ(track->samples.size(), 3u);
  EXPECT_EQ(track->width, 64u);
  EXPECT_EQ(track->height, 36u);
  EXPECT_EQ(track->duration, 20'000'000);  // 2000 in timescale 1000
  EXPECT_FALSE(track->hevc);
  EXPECT_FALSE(track->has_audio);
  EXPECT_EQ(track->nal_length_size, 4u);
  EXPECT_EQ(track->params, annex_b({kSps, kPps}));
}

TEST_F(Mp4Test, SixtyFourBitSizesAtEveryLevel) {
  MovieSpec movie;
  // Gives each box size 1 followed by a 64-bit size, down to the sample entry and its avcC, so
  // header lengths are 16 bytes throughout.
  movie.wide = true;
  movie.mvhd_version = 1;
  movie.tracks[0].mdhd_version = 1;
  movie.tracks[0].co64 = true;
  // The first offset is 2^32, so an offset cut to 32 bits would come back as 0, 100 or 200. The
  // file is only a few KB long, so this also shows that `open` accepts offsets past its end.
  movie.tracks[0].chunks = {0x1'0000'0000ull, 0x1'0000'0064ull, 0x1'0000'00C8ull};
  auto track = open(movie);
  ASSERT_TRUE(track) << track.error();
  ASSERT_EQ(track->samples.size(), 3u);
  EXPECT_EQ(track->samples[2].offset, 0x1'0000'00C8ull);
  EXPECT_EQ(track->duration, 20'000'000);
}

TEST_F(Mp4Test, TakesTheFirstVideoTrackAndSeesSoundAnywhere) {
  TrackSpec sound = TrackSpec::samples(5);
  // Only the handler makes this a sound track; its sample entry is still avc1, so the choice
  // cannot rest on the codec.
  sound.handler = "soun";
  TrackSpec first = TrackSpec::samples(2);
  first.width = 1920;
  TrackSpec second = TrackSpec::samples(4);
  second.width = 1280;
  struct Case {
    const char* name;
    std::vector<TrackSpec> tracks;
    std::uint32_t width;
    bool audio;
  };
  // The width tells which track was taken. With sound last, the scan has to go on after the video
  // track is chosen, or `has_audio` would stay false.
  for (const Case& c : {Case{"two video tracks", {first, second}, 1920, false},
                        Case{"sound first", {sound, second}, 1280, true},
                        Case{"sound last", {first, second, sound}, 1920, true}}) {
    MovieSpec movie;
    movie.tracks = c.tracks;
    auto track = parse(movie);
    ASSERT_TRUE(track) << c.name << ": " << track.error();
    EXPECT_EQ(track->width, c.width) << c.name;
    EXPECT_EQ(track->has_audio, c.audio) << c.name;
  }
}

TEST_F(Mp4Test, AcceptsEveryCodecEntryAndKeepsItsParameterSets) {
  struct Case {
    std::string codec;
    Bytes config;
    bool hevc;
    std::size_t length_size;
  };
  // The records store the length size minus one in two bits, so avcc(2) holds 1 and must be read
  // back as 2. Size 3 is missing here because the demuxer refuses it.
  for (const Case& c : {Case{"avc1", avcc(4), false, 4}, Case{"avc3", avcc(2), false, 2},
                        Case{"hev1", hvcc(1), true, 1}, Case{"hvc1", hvcc(4), true, 4}}) {
    MovieSpec movie;
    movie.tracks[0].codec = c.codec;
    movie.tracks[0].config = c.config;
    auto track = parse(movie);
    ASSERT_TRUE(track) << c.codec << ": " << track.error();
    EXPECT_EQ(track->hevc, c.hevc) << c.codec;
    EXPECT_EQ(track->nal_length_size, c.length_size) << c.codec;
    EXPECT_EQ(track->params, c.hevc ? annex_b({"\x40\x01\x0c", "\x42\x01\x01", "\x44\x01\xc1"}) : annex_b({kSps, kPps}))
        << c.codec;
  }
}

std::vector<std::int64_t> pts_of(const Track& track) {
  std::vector<std::int64_t> out;
  for (const auto& s : track.samples) out.push_back(s.pts);
  return out;
}

TEST_F(Mp4Test, EditListsShiftEveryPts) {
  struct Case {
    const char* name;
    std::uint32_t movie_timescale;
    Bytes elst;
    std::int64_t shift;
  };
  // An entry is a duration in movie ticks, a media time in track ticks, then a rate; a media time
  // of all ones marks an empty edit. Skipping 1024 ticks at 12,800 per second moves samples 0.08 s
  // earlier, hence -800,000. Version 1 has 64-bit durations and media times. An empty edit with no
  // real edit after it shifts nothing.
  for (const Case& c : {
           // an empty edit of 1 s, then media time 0
           Case{"an empty second first", 1000, full(0, be32(2) + be32(1000) + be32(0xFFFFFFFF) + be32(0x10000) +
                                                           be32(1000) + be32(0) + be32(0x10000)),
                10'000'000},
           // media time 1024 in the media timescale 12800
           Case{"a late start", 1000, full(0, be32(1) + be32(1000) + be32(1024) + be32(0x10000)), -800'000},
           Case{"version 1", 1000, full(1, be32(1) + be64(1000) + be64(1024) + be32(0x10000)), -800'000},
           Case{"only empty edits", 1000, full(0, be32(1) + be32(1000) + be32(0xFFFFFFFF) + be32(0x10000)), 0},
           Case{"no entries", 1000, full(0, be32(0)), 0},
           // 1 tick of timescale 3 is 3,333,333.33 units: rounded to the nearest
           Case{"rounded", 3, full(0, be32(2) + be32(1) + be32(0xFFFFFFFF) + be32(0) + be32(1) + be32(0) + be32(0)),
                3'333'333},
       }) {
    MovieSpec movie;
    movie.timescale = c.movie_timescale;
    movie.tracks[0].elst = c.elst;
    auto track = parse(movie);
    ASSERT_TRUE(track) << c.name << ": " << track.error();
    EXPECT_EQ(pts_of(*track), (std::vector<std::int64_t>{c.shift, c.shift + 400'000, c.shift + 800'000})) << c.name;
  }
}

TEST_F(Mp4Test, SampleTableWalk) {
  // Six samples in chunks of 4 and 2, B-frames, two sync samples.
  TrackSpec t;
  // Offsets restart at each chunk and grow by the sizes before: 5000, 5000 + 10, 5010 + 20, 5030 +
  // 30, then 9000 and 9000 + 50.
  t.sizes = {10, 20, 30, 40, 50, 60};
  t.chunks = {5000, 9000};
  t.stsc = {{1, 4, 1}, {2, 2, 1}};
  t.stts = {{2, 512}, {1, 1024}};  // shorter than the samples: the last delta goes on
  // The builder writes this box as version 0, so the -512 also checks that offsets are read as
  // signed there.
  t.ctts = {{{1, 1024}, {1, -512}, {4, 0}}};
  // Sample numbers in stss count from 1, so 1 and 5 are indexes 0 and 4.
  t.stss = {{1, 5}};
  MovieSpec movie;
  movie.tracks = {t};
  auto track = parse(movie);
  ASSERT_TRUE(track) << track.error();
  ASSERT_EQ(track->samples.size(), 6u);
  const std::vector<std::uint64_t> offsets{5000, 5010, 5030, 5060, 9000, 9050};
  // Decode times in ticks are 0, 512, 1024, 2048, 3072 and 4096. Adding the ctts offsets gives
  // 1024, 0, 1024, 2048, 3072 and 4096, and 1024 ticks are 800,000 units. Samples stay in decode
  // order, so pts may go backwards.
  const std::vector<std::int64_t> pts{800'000, 0, 800'000, 1'600'000, 2'400'000, 3'200'000};
  const std::vector<std::int64_t> durations{400'000, 400'000, 800'000, 800'000, 800'000, 800'000};
  const std::vector<bool> sync{true, false, false, false, true, false};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& s = track->samples[i];
    EXPECT_EQ(s.offset, offsets[i]) << i;
    EXPECT_EQ(s.size, t.sizes[i]) << i;
    EXPECT_EQ(s.pts, pts[i]) << i;
    EXPECT_EQ(s.duration, durations[i]) << i;
    EXPECT_EQ(s.sync, sync[i]) << i;
  }
}

TEST_F(Mp4Test, SyncSamplesFromStss) {
  for (const bool listed : {false, true}) {
    MovieSpec movie;
    movie.tracks = {TrackSpec::samples(40)};
    // Without an stss box each sample counts as sync; with one, only those listed do.
    if (listed) movie.tracks[0].stss = {{1, 31}};
    auto track = parse(movie);
    ASSERT_TRUE(track) << track.error();
    for (std::size_t i = 0; i < 40; ++i) {
      EXPECT_EQ(track->samples[i].sync, !listed || i == 0 || i == 30) << i;
    }
  }
}

TEST_F(Mp4Test, AChunkMapDescribingMoreSamplesIsCutAtTheCount) {
  MovieSpec movie;
  // The map describes 15 samples. A surplus is accepted, whereas a map with too few is a malformed
  // sample table.
  movie.tracks[0].stsc = {{1, 5, 1}};  // 3 chunks of 5 for 3 samples
  auto track = parse(movie);
  ASSERT_TRUE(track) << track.error();
  ASSERT_EQ(track->samples.size(), 3u);
  EXPECT_EQ(track->samples[2].offset, 1000u + 200);  // all three in the first chunk
}

TEST_F(Mp4Test, FrameRateFromTheDominantRun) {
  struct Case {
    std::uint32_t timescale;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stts;
    std::uint32_t num, den;
  };
  // The rate is the timescale over the delta that covers the most samples, reduced: 12800 / 512 =
  // 25 / 1, while 30000 / 1001 has no common factor. In the last case the single long first frame
  // is outvoted by 19 of 3000 ticks.
  for (const Case& c : {Case{12800, {{20, 512}}, 25, 1},
                        Case{30000, {{10, 1000}, {10, 1001}}, 30000, 1001},  // the later of equal runs
                        Case{30000, {{10, 1001}, {10, 1000}}, 30, 1},
                        Case{90000, {{1, 6000}, {19, 3000}}, 30, 1}}) {
    MovieSpec movie;
    movie.tracks = {TrackSpec::samples(20)};
    movie.tracks[0].timescale = c.timescale;
    movie.tracks[0].stts = c.stts;
    auto track = parse(movie);
    ASSERT_TRUE(track) << track.error();
    EXPECT_EQ(track->fps_num, c.num) << c.timescale;
    EXPECT_EQ(track->fps_den, c.den) << c.timescale;
  }
}

}  // namespace
