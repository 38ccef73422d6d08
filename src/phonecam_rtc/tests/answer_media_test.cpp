// The answer's media built from an offer and a stack answer that carries
// whatever the stack chose.
#include "phonecam_rtc/answer_media.hpp"

#include <gtest/gtest.h>

#include "offers.hpp"
#include "phonecam_rtc/sdp_text.hpp"

namespace phonecam_rtc {
namespace {

using namespace testing_offers;

// Matches come back in SDP order, so comparing the whole vector also catches extra, missing or
// reordered lines. It is a plain prefix match: "a=ssrc" finds "a=ssrc-group" lines too.
std::vector<std::string> lines_with(std::string_view sdp, std::string_view prefix) {
  std::vector<std::string> out;
  for (auto line : sdp_lines(sdp))
    if (line.starts_with(prefix)) out.emplace_back(line);
  return out;
}

// What a stack answers: the offer's sections, sendrecv, with its own codec choice.
std::string stack_answer(const std::string& offer) {
  std::string out;
  for (auto line : sdp_lines(offer)) {
    std::string l(line);
    if (l == "a=sendonly") l = "a=sendrecv";
    if (l == "a=setup:actpass") l = "a=setup:active";
    out += l + "\r\n";
  }
  return out;
}

// Of the eight offered video payload types only 102 and 106 stay. VP8, both rtx entries, the
// 4d001f profile and packetization mode 2 each have to go for a reason of their own.
TEST(AnswerMedia, KeepsMatchedH264AndOpusOnlyWithOurLines) {
  const std::string o = offer({media_section("video", 0,
                                             {{96, "VP8", ""},
                                              {97, "rtx", "apt=96"},
                                              {102, "H264", h264("42001f", 1)},
                                              {103, "rtx", "apt=102"},
                                              {106, "H264", h264("42e01f", 0)},
                                              {112, "H264", h264("640c1f", 1)},
                                              {114, "H264", h264("4d001f", 1)},
                                              {116, "H264", "profile-level-id=42e01f;packetization-mode=2"}},
                                             5),
                               opus_section(1, 7)});
  const std::string a = shape_answer_media(o, stack_answer(o));
  // 640c1f is Constrained High: its constraint byte differs from 640032's, so it is not taken.
  EXPECT_EQ(lines_with(a, "m="), (std::vector<std::string>{"m=video 9 UDP/TLS/RTP/SAVPF 102 106",
                                                           "m=audio 9 UDP/TLS/RTP/SAVPF 111"}));
  // The profile bytes and the packetization mode follow the offer while the level byte is raised:
  // 42001f comes back as 42002a and 42e01f as 42e02a, which is level 3.1 turned into 4.2.
  EXPECT_EQ(lines_with(a, "a=fmtp:"),
            (std::vector<std::string>{"a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42002a",
                                      "a=fmtp:106 level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42e02a",
                                      "a=fmtp:111 minptime=10;useinbandfec=1"}));
  EXPECT_EQ(lines_with(a, "a=rtcp-fb:102"),
            (std::vector<std::string>{"a=rtcp-fb:102 goog-remb", "a=rtcp-fb:102 ccm fir", "a=rtcp-fb:102 nack",
                                      "a=rtcp-fb:102 nack pli", "a=rtcp-fb:102 transport-cc"}));
  // Audio gets transport-cc alone, without the picture feedback of the video codec.
  EXPECT_EQ(lines_with(a, "a=rtcp-fb:111"), (std::vector<std::string>{"a=rtcp-fb:111 transport-cc"}));
  // Extension ids belong to their section, so the video keeps the offered 5 and the audio the
  // offered 7.
  EXPECT_EQ(lines_with(a, "a=extmap:"), (std::vector<std::string>{"a=extmap:5 " + std::string(transport_cc_uri),
                                                                  "a=extmap:7 " + std::string(transport_cc_uri)}));
  // One per section, in place of the sendrecv the stack wrote.
  EXPECT_EQ(lines_with(a, "a=recvonly").size(), 2u);
  EXPECT_TRUE(lines_with(a, "a=sendrecv").empty());
  EXPECT_TRUE(lines_with(a, "a=ssrc").empty());
  // The role is the stack's own choice and has to come through unchanged in both sections.
  EXPECT_EQ(lines_with(a, "a=setup:"), (std::vector<std::string>{"a=setup:active", "a=setup:active"}));
  EXPECT_EQ(lines_with(a, "a=group:BUNDLE"), (std::vector<std::string>{"a=group:BUNDLE 0 1"}));
}

// With VP8 as the only codec nothing matches, and the section is marked inactive instead of
// keeping the stack's direction.
TEST(AnswerMedia, SectionWithNothingToTakeIsInactive) {
  const std::string o = offer({media_section("video", 0, {{96, "VP8", ""}}, 3)});
  const std::string a = shape_answer_media(o, stack_answer(o));
  EXPECT_EQ(lines_with(a, "a=inactive").size(), 1u);
  EXPECT_TRUE(lines_with(a, "a=sendrecv").empty());
}

TEST(AnswerMedia, DataSectionAndSessionStayAsTheStackWroteThem) {
  const std::string data = "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=mid:1\r\na=sctp-port:5000\r\n";
  const std::string o = offer({opus_section(0, 4), data});
  const std::string a = shape_answer_media(o, stack_answer(o));
  // Searched as one contiguous string, so a line added, dropped or moved inside the data section
  // fails the test.
  EXPECT_NE(a.find(data), std::string::npos) << a;
  // The session lines must open the answer exactly as they stood in the stack's text.
  EXPECT_TRUE(a.starts_with("v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\n")) << a;
}

}  // namespace
}  // namespace phonecam_rtc
