/*
 * Checks the functions that work on SDP as plain text: rewriting an answer, counting candidate
 * types and refusing oversized offers. The rewriting table compares whole strings, so line endings
 * and untouched lines count as much as the changed ones. Offers are generated to land exactly on a
 * limit and just past it, which pins down both sides of each boundary.
 */
#include "phonecam_rtc/sdp_text.hpp"

#include <gtest/gtest.h>

#include "offers.hpp"

namespace phonecam_rtc {
namespace {

// The three parameters take 28 + 26 + 27 = 81 characters, separators included; the size test
// further down relies on that sum.
constexpr std::string_view suffix =
    ";x-google-start-bitrate=6000;x-google-min-bitrate=4000;x-google-max-bitrate=10000";

struct TuneCase {
  const char* name;
  std::string in;
  std::string out;
};

class TuneAnswer : public ::testing::TestWithParam<TuneCase> {};

TEST_P(TuneAnswer, RewritesAsTheTableSays) { EXPECT_EQ(tune_answer(GetParam().in), GetParam().out); }

// The map line ends in a line feed and the format line does not, so a case can append parameters
// or choose its own line ending.
const std::string h264_map = "a=rtpmap:102 H264/90000\n";
const std::string h264_fmtp = "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e02a";

// The suffix goes only to format lines whose payload type an rtpmap line ties to H264, in either
// letter case. One x-google parameter already present keeps the whole line as it was. A dropped
// goog-remb line takes its line ending with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TuneAnswer,
    ::testing::Values(
        TuneCase{"RembDroppedNackKept", "a=rtcp-fb:102 goog-remb\na=rtcp-fb:102 nack pli\n", "a=rtcp-fb:102 nack pli\n"},
        TuneCase{"RembOfAnyType", "a=rtcp-fb:* goog-remb\r\nx\r\n", "x\r\n"},
        TuneCase{"RembLookalikeKept", "a=rtcp-fb:102 goog-remb-x\n", "a=rtcp-fb:102 goog-remb-x\n"},
        TuneCase{"H264FormatGainsBitrates", h264_map + h264_fmtp + "\n", h264_map + h264_fmtp + std::string(suffix) + "\n"},
        TuneCase{"LowerCaseCodecCounts", "a=rtpmap:102 h264/90000\na=fmtp:102 x=1\n",
                 "a=rtpmap:102 h264/90000\na=fmtp:102 x=1" + std::string(suffix) + "\n"},
        TuneCase{"ExistingGoogleParametersKept", h264_map + h264_fmtp + ";x-google-max-bitrate=2500\n",
                 h264_map + h264_fmtp + ";x-google-max-bitrate=2500\n"},
        TuneCase{"OpusUntouched", h264_map + "a=rtpmap:111 opus/48000/2\na=fmtp:111 minptime=10;useinbandfec=1\n",
                 h264_map + "a=rtpmap:111 opus/48000/2\na=fmtp:111 minptime=10;useinbandfec=1\n"},
        TuneCase{"FormatWithoutSpaceUntouched", h264_map + "a=fmtp:102\n", h264_map + "a=fmtp:102\n"},
        TuneCase{"CarriageReturnsKeptNoFinalFeedAdded",
                 "a=rtpmap:102 H264/90000\r\n" + h264_fmtp + "\r\na=rtcp-fb:102 goog-remb\r\nlast",
                 "a=rtpmap:102 H264/90000\r\n" + h264_fmtp + std::string(suffix) + "\r\nlast"},
        TuneCase{"NoSpaceInMapLineIgnored", "a=rtpmap:102\na=fmtp:102 x=1\n", "a=rtpmap:102\na=fmtp:102 x=1\n"},
        TuneCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(TuneAnswer, SuffixIsEightyOneCharacters) {
  const std::string tuned = tune_answer(h264_map + h264_fmtp);
  EXPECT_EQ(tuned.size(), h264_map.size() + h264_fmtp.size() + 81);
}

struct TypesCase {
  std::string sdp;
  std::string summary;
};

// A candidate line with no word after "typ", or without "typ", is not counted. Types are compared
// by case, so Host and host get separate counts, and a line starting with "x=" is no candidate.
TEST(CandidateTypes, CountsPerTypeInFirstSeenOrder) {
  const std::vector<TypesCase> cases = {
      {"v=0\r\nm=audio 9 UDP 111\r\n", "none"},
      {"a=candidate:1 1 udp 2 10.0.0.1 5000 typ host\r\n"
       "a=candidate:2 1 udp 2 10.0.0.2 5000 typ host\r\n"
       "a=candidate:3 1 udp 1 1.2.3.4 5000 typ relay raddr 0.0.0.0 rport 0\r\n"
       "a=candidate:4 1 udp 2 10.0.0.3 5000 typ host",
       "host=3 relay=1"},
      {"a=candidate:1 1 udp 2 10.0.0.1 5000 typ\na=candidate:1 1 udp 2 10.0.0.1 5000\n", "none"},
      {"a=candidate:1 1 udp 2 1.1.1.1 5 typ srflx\nx=candidate:1 typ host\n", "srflx=1"},
      {"a=candidate:1 1 udp 2 10.0.0.1 5000 typ Host\na=candidate:1 typ host\n", "Host=1 host=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(candidate_types(c.sdp), c.summary) << c.sdp;
}

std::string video_with_formats(int count) {
  std::vector<testing_offers::Video> codecs;
  for (int i = 0; i < count; ++i) codecs.push_back({96 + i, i % 2 == 0 ? "VP8" : "rtx", ""});
  return testing_offers::media_section("video", 0, codecs, 4);
}

// An offer padded with attribute lines to exactly `bytes` bytes.
std::string offer_of_size(std::size_t bytes) {
  std::string sdp = testing_offers::offer({testing_offers::opus_section(0, 4)});
  while (sdp.size() < bytes) sdp += "a=x:" + std::string(std::min<std::size_t>(bytes - sdp.size(), 200), 'p') + "\r\n";
  // The last padding line can overshoot by up to 6 bytes, its prefix and line ending. Cutting to
  // two bytes short and adding a line ending gives the exact size; bytes must exceed the size of
  // the bare offer.
  sdp.resize(bytes - 2);
  return sdp + "\r\n";
}

TEST(OfferRefusal, RefusesPastTheStatedSizeAndCounts) {
  using testing_offers::offer;
  std::vector<std::string> seventeen;
  for (int mid = 0; mid < 17; ++mid) seventeen.push_back(testing_offers::opus_section(mid, 4));
  struct Case {
    const char* name;
    std::string sdp;
    std::optional<std::string> refusal;
  };
  // The row with 20,000 payload types breaks both the size and the format limit and expects the
  // size message, so the size has to be checked first.
  const Case cases[] = {
      {"a phone's offer", offer({video_with_formats(30), testing_offers::opus_section(1, 4), testing_offers::data_section(2)}),
       std::nullopt},
      {"128 formats", offer({video_with_formats(128)}), std::nullopt},
      {"129 formats", offer({video_with_formats(129)}), "offer lists 129 formats in one media section, at most 128"},
      {"a bare media line", "m=audio\r\nm=\r\n", std::nullopt},
      {"17 sections", offer(seventeen), "offer has more than 16 media sections"},
      {"64 KiB", offer_of_size(65'536), std::nullopt},
      {"a byte more", offer_of_size(65'537), "offer too large: 65537 bytes, at most 65536"},
      {"20,000 payload types", offer({video_with_formats(20'000)}), "offer too large: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> refusal = offer_refusal(c.sdp);
    // Stops the whole test on a mismatch, because the comparison below reads c.refusal, which must
    // hold a value by then.
    ASSERT_EQ(refusal.has_value(), c.refusal.has_value()) << refusal.value_or("");
    if (refusal) {
      // Only the start is compared, so a row can leave out a byte count it does not know.
      EXPECT_EQ(refusal->substr(0, c.refusal->size()), *c.refusal);
    }
  }
}

}  // namespace
}  // namespace phonecam_rtc
