// What the listener makes of a browser's request, the bytes it answers with,
// and the PKCE pair.
#include <gtest/gtest.h>

#include "account/tiktok.hpp"

namespace account {
namespace {

using Kind = Callback::Kind;

// Three outcomes are told apart. A default Callback means the request is not a callback, as for
// another path, method or missing version. Code carries the decoded text, and Denied carries none.
// An error key wins whether it stands before or after the code, and of two codes the last one
// counts.
TEST(TiktokCallback, OnlyAGetOfTheCallbackPathWithACodeOrAnErrorCounts) {
  // These two lengths stand on either side of the limit: a code of 1024 characters is accepted
  // whole, while one of 1025 is reported as Denied rather than cut or ignored.
  const std::string code_1024(1024, 'c');
  const std::string code_1025(1025, 'c');
  struct Case {
    std::string request;
    Callback outcome;
  };
  // Decoding follows form rules: "+" gives a blank and "%2B" a plus. A broken escape such as "%zz"
  // or a final "%4" stays as written, and the byte FF, which is not valid UTF-8, becomes the
  // replacement character's three bytes EF BF BD.
  const std::vector<Case> cases = {
      {"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", {}},
      {"GET /tiktok HTTP/1.1\r\n\r\n", {}},
      {"GET /tiktok?foo=1 HTTP/1.1\r\n\r\n", {}},
      {"GET /tiktok? HTTP/1.1\r\n\r\n", {}},
      {"POST /tiktok?code=abc HTTP/1.1\r\n\r\n", {}},
      {"get /tiktok?code=abc HTTP/1.1\r\n\r\n", {}},
      {"GET /tiktok?code=abc HTTP/2\r\n\r\n", {}},
      {"GET /tiktok?code=abc\r\n\r\n", {}},
      {"GET  /tiktok?code=abc HTTP/1.1\r\n\r\n", {}},  // two blanks: the second word is empty
      {"GET /TikTok?code=abc HTTP/1.1\r\n\r\n", {}},
      {"GET /tiktok?code=abc HTTP/1.1\r\n\r\n", {Kind::Code, "abc"}},
      {"GET /tiktok?code=abc HTTP/1.0", {Kind::Code, "abc"}},                 // no line end at all
      {"GET /tiktok?code=abc HTTP/1.1\nHost: x\n\n", {Kind::Code, "abc"}},  // bare line feeds
      {"GET /tiktok?code=abc HTTP/1.1 extra\r\n\r\n", {Kind::Code, "abc"}},
      {"GET /tiktok?error=access_denied&code=abc HTTP/1.1\r\n\r\n", {Kind::Denied, ""}},
      {"GET /tiktok?code=abc&error=x HTTP/1.1\r\n\r\n", {Kind::Denied, ""}},
      {"GET /tiktok?err%6Fr HTTP/1.1\r\n\r\n", {Kind::Denied, ""}},  // the key is decoded too
      {"GET /tiktok?code=a%2Bb HTTP/1.1\r\n\r\n", {Kind::Code, "a+b"}},
      {"GET /tiktok?code=a+b HTTP/1.1\r\n\r\n", {Kind::Code, "a b"}},
      {"GET /tiktok?code=a%zzb%4 HTTP/1.1\r\n\r\n", {Kind::Code, "a%zzb%4"}},
      {"GET /tiktok?code=%FF HTTP/1.1\r\n\r\n", {Kind::Code, "\xEF\xBF\xBD"}},
      {"GET /tiktok?code=1&code=2 HTTP/1.1\r\n\r\n", {Kind::Code, "2"}},
      {"GET /tiktok?&&code=x&state=y& HTTP/1.1\r\n\r\n", {Kind::Code, "x"}},
      {"GET /tiktok?code=a=b HTTP/1.1\r\n\r\n", {Kind::Code, "a=b"}},
      {"GET /tiktok?code= HTTP/1.1\r\n\r\n", {Kind::Denied, ""}},
      {"GET /tiktok?code HTTP/1.1\r\n\r\n", {Kind::Denied, ""}},
      {"GET /tiktok?code=" + code_1024 + " HTTP/1.1\r\n\r\n", {Kind::Code, code_1024}},
      {"GET /tiktok?code=" + code_1025 + " HTTP/1.1\r\n\r\n", {Kind::Denied, ""}},
      {"\xFF\xFE", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(callback(c.request), c.outcome) << c.request;
}

TEST(TiktokAnswers, ByteForByte) {
  EXPECT_EQ(not_found_answer(), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(not_found_answer().size(), 64u);
  EXPECT_EQ(redirect_answer(true),
            "HTTP/1.1 302 Found\r\nLocation: https://zarnell.app/studio/signed-in\r\nCache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(redirect_answer(false),
            "HTTP/1.1 302 Found\r\nLocation: https://zarnell.app/studio/signed-in?e=1\r\nCache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  // The Content-Length is written out as a number, so it must change with the page: the body is
  // 100 bytes, counting its final line feed.
  EXPECT_EQ(go_back_answer(),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'\r\nContent-Length: 100\r\n"
            "Connection: close\r\n\r\n"
            "<!doctype html><meta charset=utf-8><title>Zarnell Zovuzo</title><h1>Go back to Zarnell Zovuzo.</h1>\n");
}

TEST(TiktokPkce, TheChallengeIsTheHexadecimalSha256OfTheVerifiersText) {
  const std::array<std::uint8_t, 32> zeros{};
  const Pkce pair = pkce_from(zeros);
  EXPECT_EQ(pair.verifier, std::string(64, '0'));
  // The hash is taken over the 64 characters of the verifier, not over the 32 bytes they spell,
  // and is written in hexadecimal rather than base64url.
  EXPECT_EQ(pair.challenge, "60e05bd1b195af2f94112fa7197a5c88289058840ce7c6df9693756bc6250f55");

  // Random pairs cannot be compared with fixed text, so their length, their lower-case digits and
  // their difference from each other are checked.
  const auto first = pkce();
  const auto second = pkce();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->verifier.size(), 64u);
  EXPECT_EQ(first->verifier.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first->verifier, second->verifier);
}

}  // namespace
}  // namespace account
