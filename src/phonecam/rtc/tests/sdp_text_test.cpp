/*
 * Checks the two SDP text functions as pure string work, with no peer involved. tune_answer() runs
 * through a table of inputs and exact outputs, so line endings and untouched lines count as much
 * as the rewritten ones. candidate_types() is checked against short summaries of SDP texts.
 */
#include "phonecam/rtc/sdp_text.hpp"

#include <gtest/gtest.h>

namespace phonecam::rtc {
namespace {

// What a tuned H.264 format line gains at its end, before its line ending.
constexpr std::string_view suffix =
    ";x-google-start-bitrate=6000;x-google-min-bitrate=4000;x-google-max-bitrate=10000";

struct TuneCase {
  // Becomes part of the test's name, so GoogleTest accepts only letters, digits and underscores,
  // and each name must be unique.
  const char* name;
  std::string in;
  std::string out;
};

class TuneAnswer : public ::testing::TestWithParam<TuneCase> {};

TEST_P(TuneAnswer, RewritesAsTheTableSays) { EXPECT_EQ(tune_answer(GetParam().in), GetParam().out); }

const std::string h264_map = "a=rtpmap:102 H264/90000\n";
// Has no line end, so a case can add parameters, "\n" or "\r\n" itself. A single x-google
// parameter already there is enough for the whole suffix to be left out.
const std::string h264_fmtp = "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e02a";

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

// Checks the length against a plain number, independent of the constant above: 28 + 26 + 27
// characters for the three parameters. The input has no final line end, and none may be added.
TEST(TuneAnswer, SuffixIsEightyOneCharacters) {
  const std::string tuned = tune_answer(h264_map + h264_fmtp);
  EXPECT_EQ(tuned.size(), h264_map.size() + h264_fmtp.size() + 81);
}

struct TypesCase {
  std::string sdp;
  std::string summary;
};

TEST(CandidateTypes, CountsPerTypeInFirstSeenOrder) {
  // Types are counted exactly as written, so "Host" and "host" stay apart. A line with nothing
  // after "typ", or one not starting with "a=", adds nothing, while a last line without a line end
  // still counts.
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

}  // namespace
}  // namespace phonecam::rtc
