#include "support_state/scrub.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support_state/ip_address.hpp"

namespace support_state {
namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(Scrub, RemovesWhatMustNotLeaveTheMachine) {
  const Case cases[] = {
      // White space and the word after "bearer".
      {"a\tb\nc\r\nd", "a b c  d"},
      {"Authorization: Bearer abc.def", "Authorization: Bearer <secret>"},
      {"token bearer:   xyz rest", "token bearer:   <secret> rest"},
      {"(BEARER) value", "(BEARER) <secret>"},
      {"ends with Bearer", "ends with Bearer"},
      {"Bearer\u2003secret", "Bearer <secret>"},
      // Web addresses keep their scheme, host and path.
      {"see https://user:pass@example.com/x/y?q=1#frag now", "see https://example.com/x/y now"},
      {"http://host@a:b@site.org/p", "http://site.org/p"},
      {"file:///Users/someone/notes.txt", " <path>/notes.txt"},
      {"FILE:///tmp/a.log", " <path>/a.log"},
      // E-mail addresses and handles.
      {"mail me@example.com", "mail <email>"},
      {"thanks @handle!", "thanks <user>!"},
      {"a @ b", "a @ b"},
      // Paths.
      {"~/Library/Logs", "<path>"},
      {"/Users/someone/Movies/clip.mp4", "<path>/clip.mp4"},
      {"/Users/someone/Documents", "<path>"},
      {"C:\\Users\\someone\\app.log", "<path>/app.log"},
      {"xC:\\Users\\someone\\app.log", "xC:\\Users\\someone\\app.log"},
      {"\\\\server\\share\\f.txt", "<path>/f.txt"},
      {"/tmp/.hidden", "<path>"},
      {"/tmp/file.abcdefghi", "<path>"},
      {"/tmp/file.abcdefgh", "<path>/file.abcdefgh"},
      {"see /a/b.txt, then", "see <path>/b.txt, then"},
      {"open(\"/srv/x.db\") failed", "open(\"<path>/x.db\") failed"},
      {"key=/var/lib/app/ more", "key=<path>"},
      {"a/b/c.txt", "a/b/c.txt"},
      {"/home/me/my file.txt trailing", "<path>"},
      {"/home/me/file.txt trailing", "<path>/file.txt trailing"},
      // IP addresses.
      {"10.0.0.1", "<ip>"},
      {"10.0.0.1:8080", "<ip>"},
      {"10.0.0.1.", "<ip>"},
      {"at 10.0.0.1:.", "at <ip>"},
      {"1.2.3", "1.2.3"},
      {"fe80::1 and ::1", "<ip> and <ip>"},
      {"01.2.3.4", "01.2.3.4"},
      {"10.0.0.1:65536", "10.0.0.1:65536"},
      // Tokens.
      {"zs_a", "<secret>"},
      {"zs_", "zs_"},
      {"zdt_Ab-9_x more", "<secret> more"},
      {"zdt_", "zdt_"},
      {std::string(24, 'a'), "<secret>"},
      {std::string(23, 'a'), std::string(23, 'a')},
      {"aaaaaaaa.bbbbbbbb.cccccccc", "aaaaaaaa.bbbbbbbb.cccccccc"},
      {"aaaaaaaa.bbbbbbb1.cccccccc", "<secret>"},
      {"aaaaaaaa.bbbbbb1.cccccccc", "aaaaaaaa.bbbbbb1.cccccccc"},
      {"x/" + std::string(24, 'b') + "/y", "<secret>"},
      // Letters outside ASCII belong to words.
      {"grüße@straße.de", "<email>"},
      {"@jürgen", "<user>"},
      {"/home/jürgen/straße.txt", "<path>/straße.txt"},
      {"Müller said 👍", "Müller said 👍"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(scrub(c.in), c.out) << "input: " << c.in;
}

TEST(Scrub, BearerPassAlone) {
  const Case cases[] = {
      {"Bearer  a  b", "Bearer  <secret>  b"},
      {"bearer: x", "bearer: <secret>"},
      {"Bearer Bearer x", "Bearer <secret> <secret>"},
      {"xbearer y", "xbearer y"},
      {"  ", "  "},
  };
  for (const auto& c : cases) EXPECT_EQ(bearer(c.in), c.out) << "input: " << c.in;
}

TEST(IpAddress, ReadsTheTextForms) {
  const std::pair<std::string_view, bool> cases[] = {
      {"10.0.0.1", true},         {"255.255.255.255", true}, {"256.0.0.1", false},    {"010.0.0.1", false},
      {"1.2.3", false},           {"1.2.3.4.5", false},      {"1..2.3", false},       {"0.0.0.0", true},
      {"::", true},               {"::1", true},             {"1::", true},           {"2001:db8::8:800:200c:417a", true},
      {"1:2:3:4:5:6:7:8", true},  {"1:2:3:4:5:6:7", false},  {"1:2:3:4:5:6:7:8:9", false},
      {"1::2::3", false},         {"12345::", false},        {"g::1", false},         {":::", false},
      {"::ffff:10.0.0.1", true},  {"1:2:3:4:5:6:1.2.3.4", true}, {"1:2:3:4:5:6:7:1.2.3.4", false},
      {"::ffff:10.00.0.1", false}, {"1.2.3.4::", false},
      {"10.0.0.1:0", true},       {"10.0.0.1:65535", true},  {"10.0.0.1:65536", false}, {"10.0.0.1:", false},
  };
  for (const auto& [text, ip] : cases) EXPECT_EQ(is_ip_address(text), ip) << text;
}

}  // namespace
}  // namespace support_state
