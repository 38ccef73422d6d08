// Every message of the demuxer, each from the smallest damage that causes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "mp4_builder.hpp"
#include "test_support/temp_dir.hpp"
#include "video/mp4.hpp"

namespace {

using namespace mp4_test;

// Starts from a valid movie, damages it and checks the exact text that comes back. The first test
// writes raw bytes to disk and goes through `open`, where each way of not reaching a moov box
// gives the one text below. The second test edits a MovieSpec, serialises it in memory and hands
// the payload to `parse_moov`, so it needs no file. Both are tables of named cases, and the name
// is printed on a failure to tell which row broke.
constexpr std::string_view kNoMoov = "no readable moov box (not an mp4/mov file?)";

TEST(Mp4Failures, FilesWithoutAReadableMoov) {
  test_support::TempDir dir;
  const auto path = dir / "movie.mp4";
  // A complete moov to place behind a broken box: a walk that ignored the bad header and searched
  // on for the type would find this one, and the case would fail.
  const Bytes moov = box("moov", moov_payload(MovieSpec{}));
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Claimed sizes are big-endian and count the header. A size of 4 is less than the 8 header bytes
  // it should cover, the cut 64-bit size has 4 of its 8 bytes, and the moov claiming 1008 bytes
  // sits in a file of 18.
  for (const Case& c : {
           Case{"an empty file", ""},
           Case{"no moov", box("ftyp", "isom") + box("free", "")},
           Case{"a header smaller than itself", be32(4) + "ftyp" + moov},
           Case{"a 64-bit size cut short", be32(1) + "mdat" + be32(0)},
           Case{"a moov past the end", be32(8 + 1000) + "moov" + Bytes(10, '\0')},
           Case{"a moov over 256 MiB", be32(1) + "moov" + be64(16 + (256ull << 20) + 1) + Bytes(64, '\0')},
           Case{"a box running past the end before moov", be32(100) + "free" + moov},
       }) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // `open` reads the path. Truncating matters because all cases share the path and a longer
    // earlier file would leave its tail behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(video::mp4::open(path).error(), kNoMoov) << c.name;
  }
  // A path that does not exist gives the same text as an unreadable movie, so callers cannot tell
  // the two apart by the message.
  EXPECT_EQ(video::mp4::open(dir / "missing.mp4").error(), kNoMoov);
  // A named pipe with no writer answers at once.
  ASSERT_EQ(::mkfifo((dir / "pipe.mp4").c_str(), 0600), 0);
  // A plain blocking open of a pipe for reading waits for a writer, so a demuxer that did that
  // would hang here instead of failing.
  EXPECT_EQ(video::mp4::open(dir / "pipe.mp4").error(), kNoMoov);
}

TEST(Mp4Failures, EveryMessageInItsCheckOrder) {
  struct Case {
    const char* name;
    // Gets the movie and a reference to its first track, which are the same object tree. A case
    // must not resize `tracks`, or the second reference would dangle.
    std::function<void(MovieSpec&, TrackSpec&)> damage;
    std::string message;
  };
  const Bytes short_elst = full(0, Bytes(2, '\0'));
  // `omitted` drops a box, while `replaced` swaps only its payload under a correct header, so the
  // damage is inside the box. The lengths stop just short of a field: a version 0 mdhd needs 4 + 8
  // + 4 = 16 bytes to reach the end of its timescale and gets 15, version 1 needs 24 and gets 23.
  // An hvcC has 23 bytes before its arrays, so 22 loses the array count and 30 cuts the last byte
  // of the first 8-byte array. The 4097 high picture also lacks its avcC, which pins the size
  // check before the search for that box.
  const std::vector<Case> cases{
      {"no mvhd", [](MovieSpec& m, TrackSpec&) { m.omitted.insert("mvhd"); }, "malformed mvhd"},
      {"empty mvhd", [](MovieSpec& m, TrackSpec&) { m.replaced["mvhd"] = ""; }, "malformed mvhd"},
      {"mvhd timescale 0", [](MovieSpec& m, TrackSpec&) { m.timescale = 0; }, "malformed mvhd"},
      {"mvhd too short for the duration", [](MovieSpec& m, TrackSpec&) { m.replaced["mvhd"] = full(0, Bytes(8, '\0') + be32(1000)); },
       "malformed mvhd"},
      {"version 1 mvhd too short", [](MovieSpec& m, TrackSpec&) { m.replaced["mvhd"] = full(1, Bytes(16, '\0') + be32(1000) + be32(0)); },
       "malformed mvhd"},
      {"only a sound track", [](MovieSpec&, TrackSpec& t) { t.handler = "soun"; }, "no video track"},
      {"no hdlr", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("hdlr"); }, "no video track"},
      {"a short hdlr", [](MovieSpec&, TrackSpec& t) { t.replaced["hdlr"] = full(0, be32(0)); }, "no video track"},
      {"no mdhd", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("mdhd"); }, "malformed mdhd"},
      {"mdhd timescale 0", [](MovieSpec&, TrackSpec& t) { t.timescale = 0; }, "malformed mdhd"},
      {"short mdhd", [](MovieSpec&, TrackSpec& t) { t.replaced["mdhd"] = full(0, Bytes(11, '\0')); }, "malformed mdhd"},
      {"short version 1 mdhd", [](MovieSpec&, TrackSpec& t) { t.replaced["mdhd"] = full(1, Bytes(19, '\0')); }, "malformed mdhd"},
      {"no minf", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("minf"); }, "malformed stbl"},
      {"no stbl", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("stbl"); }, "malformed stbl"},
      {"no stsd", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("stsd"); }, "malformed stsd"},
      {"stsd of 7 bytes", [](MovieSpec&, TrackSpec& t) { t.replaced["stsd"] = Bytes(7, '\0'); }, "malformed sample entry"},
      {"stsd of 15 bytes", [](MovieSpec&, TrackSpec& t) { t.replaced["stsd"] = Bytes(15, '\0'); }, "empty stsd"},
      {"an entry of size 0", [](MovieSpec&, TrackSpec& t) { t.replaced["stsd"] = full(0, be32(1)) + be32(0) + "avc1"; }, "empty stsd"},
      {"an entry past stsd", [](MovieSpec&, TrackSpec& t) { t.replaced["stsd"] = full(0, be32(1)) + be32(200) + "avc1" + Bytes(90, '\0'); },
       "empty stsd"},
      {"another codec", [](MovieSpec&, TrackSpec& t) { t.codec = "mp4v"; }, "video codec mp4v is not H.264 or HEVC"},
      {"a codec that is no text", [](MovieSpec&, TrackSpec& t) { t.codec = "av\xff" "1"; },
       "video codec av\xEF\xBF\xBD" "1 is not H.264 or HEVC"},
      {"a short visual entry", [](MovieSpec&, TrackSpec& t) { t.replaced["stsd"] = full(0, be32(1)) + box("avc1", Bytes(77, '\0')); },
       "malformed sample entry"},
      {"a picture wider than the cap", [](MovieSpec&, TrackSpec& t) { t.width = 4097; },
       "video 4097 x 36 is larger than 4096 x 4096"},
      {"a picture taller than the cap", [](MovieSpec&, TrackSpec& t) { t.height = 4097; t.omitted.insert("avcC"); },
       "video 64 x 4097 is larger than 4096 x 4096"},
      {"no avcC", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("avcC"); }, "no avcC"},
      {"no hvcC", [](MovieSpec&, TrackSpec& t) { t.codec = "hvc1"; t.omitted.insert("hvcC"); }, "no hvcC"},
      {"avcC of 5 bytes", [](MovieSpec&, TrackSpec& t) { t.config = avcc().substr(0, 5); }, "malformed avcC"},
      {"avcC without its picture set count", [](MovieSpec&, TrackSpec& t) { t.config = avcc().substr(0, 8 + kSps.size()); },
       "malformed avcC"},
      {"avcC with a unit cut short", [](MovieSpec&, TrackSpec& t) { t.config = avcc().substr(0, avcc().size() - 1); },
       "malformed avcC"},
      {"hvcC of 22 bytes", [](MovieSpec&, TrackSpec& t) { t.codec = "hvc1"; t.config = hvcc().substr(0, 22); }, "malformed hvcC"},
      {"hvcC cut inside an array", [](MovieSpec&, TrackSpec& t) { t.codec = "hev1"; t.config = hvcc().substr(0, 30); },
       "malformed hvcC"},
      {"a 3-byte avcC length", [](MovieSpec&, TrackSpec& t) { t.config = avcc(3); }, "3 byte NAL length prefix is not valid"},
      {"a 3-byte hvcC length", [](MovieSpec&, TrackSpec& t) { t.codec = "hvc1"; t.config = hvcc(3); },
       "3 byte NAL length prefix is not valid"},
      {"an empty elst", [](MovieSpec&, TrackSpec& t) { t.elst = ""; }, "malformed elst"},
      {"an elst of 7 bytes", [&](MovieSpec&, TrackSpec& t) { t.elst = Bytes(7, '\0'); }, "malformed elst"},
      {"an elst entry past its end", [](MovieSpec&, TrackSpec& t) { t.elst = full(0, be32(2) + be32(1000) + be32(0xFFFFFFFF) + be32(0)); },
       "malformed elst"},
      {"no stsz", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("stsz"); }, "malformed sample table"},
      {"a short stsz table", [](MovieSpec&, TrackSpec& t) { t.replaced["stsz"] = full(0, be32(0) + be32(3) + be32(1)); },
       "malformed sample table"},
      {"no chunk offsets", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("stco"); }, "malformed sample table"},
      {"a stco entry past its end", [](MovieSpec&, TrackSpec& t) { t.replaced["stco"] = full(0, be32(2) + be32(0)); },
       "malformed sample table"},
      {"no stsc", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("stsc"); }, "malformed sample table"},
      {"a stsc starting after chunk 1", [](MovieSpec&, TrackSpec& t) { t.stsc = {{2, 1, 1}}; }, "malformed sample table"},
      {"no stts", [](MovieSpec&, TrackSpec& t) { t.omitted.insert("stts"); }, "malformed sample table"},
      {"a short ctts", [](MovieSpec&, TrackSpec& t) { t.ctts.emplace(); t.replaced["ctts"] = Bytes(4, '\0'); }, "malformed sample table"},
      {"a stss entry past its end", [](MovieSpec&, TrackSpec& t) { t.stss.emplace(); t.replaced["stss"] = full(0, be32(1)); },
       "malformed sample table"},
      {"a chunk map describing fewer samples", [](MovieSpec&, TrackSpec& t) { t.chunks = {1000, 1100}; }, "malformed sample table"},
      {"no samples", [](MovieSpec&, TrackSpec& t) { t = TrackSpec::samples(0); }, "video track has no samples"},
      {"stts without entries", [](MovieSpec&, TrackSpec& t) { t.stts = {}; }, "malformed stts"},
      {"a dominant delta of 0", [](MovieSpec&, TrackSpec& t) { t.stts = {{3, 0}}; }, "malformed stts"},
  };
  for (const Case& c : cases) {
    // A new default movie for each case: one H.264 track of three 100-byte samples, which parses
    // when left alone. Reusing it would let an earlier damage hide a later one.
    MovieSpec movie;
    // Has to run before the payload is built, since the builder reads the spec once and later
    // edits would change nothing.
    c.damage(movie, movie.tracks[0]);
    const Bytes moov = moov_payload(movie);
    const auto track = video::mp4::parse_moov({reinterpret_cast<const std::uint8_t*>(moov.data()), moov.size()}, 1 << 20);
    // Stops the whole test at the first case that parses, because `error()` below may only be read
    // when there is no value.
    ASSERT_FALSE(track) << c.name;
    // Compares the full text, so the codec name and the picture size put into some messages are
    // checked too.
    EXPECT_EQ(track.error(), c.message) << c.name;
  }
}

}  // namespace
