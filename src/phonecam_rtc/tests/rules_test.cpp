// The small decisions of the answer and the lanes: ICE server entries, the
// LAN test, the candidate-pair summary and the RTP header.
#include <gtest/gtest.h>

#include "../src/ice_config.hpp"
#include "json/parse.hpp"
#include "phonecam_rtc/ice_servers.hpp"
#include "phonecam_rtc/on_lan.hpp"
#include "phonecam_rtc/pairs.hpp"
#include "phonecam_rtc/rtp_header.hpp"

namespace phonecam_rtc {
namespace {

// The text must be valid JSON with an array at the top. The array is copied into the result while
// the parsed document, a temporary, is still alive.
json::Array entries(std::string_view text) { return *json::parse(text)->if_array(); }

TEST(IceServers, ReadsEntriesAsTheServiceSendsThem) {
  struct Case {
    const char* json;
    std::vector<IceServer> servers;
  };
  // The third row sends seven entries and gets two servers back. Non-string URLs are skipped, and
  // an entry left with no URL is dropped, as is a bare string; an empty string still counts as a
  // URL. A username or credential that is not a string becomes empty.
  const std::vector<Case> cases = {
      {R"([{"urls":"stun:a:3478"}])", {{{"stun:a:3478"}, "", ""}}},
      {R"([{"urls":""}])", {{{""}, "", ""}}},
      {R"([{"urls":["turn:b:3478",5,"turns:b:5349"],"username":"u","credential":"c"},
           {"urls":[]},{"urls":7},{"username":"x"},"stun:c",{"urls":[1]},
           {"urls":"stun:d","username":3,"credential":null}])",
       {{{"turn:b:3478", "turns:b:5349"}, "u", "c"}, {{"stun:d"}, "", ""}}},
      {R"([])", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ice_servers(entries(c.json)), c.servers) << c.json;
}

// This check reads the raw JSON entries, not the parsed servers. One turn or turns URL anywhere in
// a list is enough, but the same text under another key does not count.
TEST(IceServers, RelayOnlyForLowerCaseTurnSchemes) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {R"([{"urls":["stun:a","turns:b:5349"]}])", true},
      {R"([{"urls":"turn:b"}])", true},
      {R"([{"urls":"TURN:b"}])", false},
      {R"([{"urls":["stun:a","stun:b"]}])", false},
      {R"([{"username":"turn:b"}])", false},
      {R"([])", false},
  };
  for (const auto& [json, relay] : cases) EXPECT_EQ(has_relay(entries(json)), relay) << json;
}

TEST(IceServers, StackFormsTakeTheFirstStunAndEveryTurn) {
  const auto stack = stack_ice_servers(ice_servers(entries(
      R"([{"urls":["stun:s1:3478","stun:s2"]},{"urls":["turn:t:3478?transport=udp","turns:t:5349"],
          "username":"me@x","credential":"p/w:d"}])")));
  // The second STUN URL is left out. In the TURN forms the user name and credential are
  // percent-encoded, since a raw @, / or : would be read as a delimiter of the URL; the transport
  // query stays at the end.
  EXPECT_EQ(stack.stun, "stun://s1:3478");
  EXPECT_EQ(stack.turn, (std::vector<std::string>{"turn://me%40x:p%2Fw%3Ad@t:3478?transport=udp",
                                                   "turns://me%40x:p%2Fw%3Ad@t:5349"}));
  EXPECT_FALSE(stack_ice_servers({}).stun);
}

// The credentials have to go in their plain and their percent-encoded form, because an error text
// may quote either the server entry or the URL built from it.
TEST(IceServers, ErrorTextsLoseEveryTurnUrlAndSecret) {
  const auto servers = ice_servers(entries(R"([{"urls":"turn:t:3478","username":"me@x","credential":"s3cret"}])"));
  const std::string text = without_secrets(
      "bad server turn://me%40x:s3cret@t:3478 (turn:t:3478) user me@x pass s3cret", servers);
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_EQ(text.find("me@x"), std::string::npos) << text;
  EXPECT_EQ(text.find("me%40x"), std::string::npos) << text;
  EXPECT_EQ(text.find("turn:t"), std::string::npos) << text;
  EXPECT_EQ(without_secrets("no secret here", servers), "no secret here");
}

TEST(OnLan, TellsLocalPathsFromOthers) {
  struct Case {
    const char *local_type, *local, *remote_type, *remote;
    bool lan;
  };
  const std::vector<Case> cases = {
      {"host", "192.168.1.4", "host", "192.168.1.20", true},
      {"host", "192.168.1.4", "prflx", "172.20.0.5", true},
      {"host", "192.168.1.4", "srflx", "192.168.1.20", false},
      {"srflx", "1.2.3.4", "host", "192.168.1.20", false},
      {"host", "192.168.1.4", "relay", "10.0.0.1", false},
      {"host", "192.168.1.4", "host", "phone-1234.local", true},
      {"host", "192.168.1.4", "host", "10.200.0.1", true},
      {"host", "192.168.1.4", "host", "169.254.3.3", true},
      {"host", "192.168.1.4", "host", "172.32.0.1", false},
      {"host", "192.168.1.4", "host", "100.64.1.1", false},
      {"host", "192.168.1.4", "host", "127.0.0.1", false},
      {"host", "192.168.1.4", "host", "8.8.8.8", false},
      {"host", "192.168.1.4", "host", "phone", false},
      {"host", "192.168.1.4", "host", "192.168.1.20:5000", false},
      {"host", "2001:db8::1", "host", "fe80::1", true},
      {"host", "2001:db8:1:2::1", "host", "2001:db8:1:2::99", true},
      {"host", "2001:db8:1:3::1", "host", "2001:db8:1:2::99", false},
      {"host", "192.168.1.4", "host", "2001:db8:1:2::99", false},
      {"host", "fe80::2", "host", "[fe80::1]", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(on_lan(c.local_type, c.local, c.remote_type, c.remote), c.lan)
        << c.local_type << " " << c.local << " " << c.remote_type << " " << c.remote;
}

TEST(Pairs, SummarisesEveryPairByItsCandidateTypes) {
  // L9 is not among the candidates, so its side is written as a question mark and the pair is
  // kept. Candidates without pairs give "none".
  const Stats stats{{{"L1", "host"}, {"R1", "host"}, {"R2", "relay"}},
                    {{"L1", "R1", "succeeded"}, {"L1", "R2", "failed"}, {"L9", "R1", "unspecified"}}};
  EXPECT_EQ(pairs_summary(stats), "host>host:succeeded host>relay:failed ?>host:unspecified");
  EXPECT_EQ(pairs_summary(Stats{{{"L1", "host"}}, {}}), "none");
}

std::vector<std::uint8_t> packet(std::vector<std::uint8_t> header, std::vector<std::uint8_t> rest) {
  header.insert(header.end(), rest.begin(), rest.end());
  return header;
}

TEST(RtpHeader, ReadsFieldsAndFindsThePayload) {
  // 0xE6 is the marker bit 0x80 plus payload type 102 (0x66). The 14 bytes less the 12 of the
  // fixed header leave 2 of payload.
  const std::vector<std::uint8_t> plain = {0x80, 0xE6, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 0x65, 0x88};
  const auto header = read_rtp_header(plain);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->payload_type, 102);
  EXPECT_TRUE(header->marker);
  EXPECT_EQ(header->sequence, 0x1234);
  EXPECT_EQ(header->timestamp, 0xDEADBEEFu);
  EXPECT_EQ(header->ssrc, 0x01020304u);
  EXPECT_EQ(header->payload_offset, 12u);
  EXPECT_EQ(header->payload_size, 2u);

  // Two CSRCs, a one-word extension and three bytes of padding.
  const auto full = packet({0xB2, 0x66, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 9, 9, 9, 9, 8, 8, 8, 8, 0xBE, 0xDE, 0, 1, 7, 7, 7, 7},
                           {0x41, 0x42, 0, 0, 3});
  // The payload starts at 12 + 2 × 4 (CSRCs) + 4 (extension header) + 4 (its one word) = 28. Of
  // the 33 bytes 5 remain, and the last one says 3 are padding, itself included, which leaves 2.
  const auto extended = read_rtp_header(full);
  ASSERT_TRUE(extended);
  EXPECT_FALSE(extended->marker);
  EXPECT_EQ(extended->payload_offset, 28u);
  EXPECT_EQ(extended->payload_size, 2u);
}

TEST(RtpHeader, RefusesWhatDoesNotFit) {
  // Each length is checked against the bytes really there: one CSRC needs 4 where 2 are left, an
  // extension of two words needs 8 where 4 are left, and padding of 5 exceeds a payload of 2.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {0x80, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0},                                // short of the fixed header
      {0x40, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1},                          // version 1
      {0x81, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 2},                       // CSRC beyond the end
      {0x90, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0xBE, 0xDE},                 // cut extension header
      {0x90, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0xBE, 0xDE, 0, 2, 1, 2, 3, 4},  // extension beyond the end
      {0xA0, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 5},                       // padding beyond the payload
      {0xA0, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 0},                       // padding of zero
  };
  for (const auto& bytes : bad) EXPECT_FALSE(read_rtp_header(bytes)) << bytes.size();
  // A header with nothing after it is valid and gives a payload size of 0, unlike the short
  // packets above.
  const std::vector<std::uint8_t> empty_payload = {0x80, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
  EXPECT_EQ(read_rtp_header(empty_payload)->payload_size, 0u);
}

}  // namespace
}  // namespace phonecam_rtc
