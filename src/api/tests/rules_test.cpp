// The address, id, handle and time rules, and the URL parser under them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "addresses/service.hpp"
#include "api/api.hpp"
#include "api/rules.hpp"
#include "api/url.hpp"
#include "test_support/test_data.hpp"
#include "url_checks.hpp"

namespace api {
namespace {

// A list of input and expected result. The loops stream the input into each expectation, so a
// failure names its row.
template <typename In, typename Out>
using Table = std::vector<std::pair<In, Out>>;

TEST(Rules, Under) {
  const std::string prefix = "https://media.zarnell.app/battles-media/ai-studio/sample/";
  // Only the part after the prefix is listed. The prefix alone is refused, so the folder itself
  // does not count as a file in it. Subfolders are fine, but an empty segment, a ".." segment and
  // the characters ?, #, %, @ and backslash each make the address fail.
  const Table<std::string, bool> cases = {
      {"", false}, {"a/b.mp4", true}, {"a.mp4", true}, {"a//b.mp4", false}, {"a/../b.mp4", false},
      {"a.mp4?x=1", false}, {"/a.mp4", false}, {"a.mp4#f", false}, {"a%2e.mp4", false}, {"u@a.mp4", false},
      {"a\\b.mp4", false},
  };
  for (const auto& [rest, expected] : cases) EXPECT_EQ(under(prefix, prefix + rest), expected) << rest;
  // A neighbouring folder on the same host does not count as being under the prefix.
  EXPECT_FALSE(under(prefix, "https://media.zarnell.app/battles-media/ai-studio/other/a.mp4"));
  // A redirect is judged by where it starts: this one begins outside the sample folder and may
  // lead to another host, while the next two begin inside and must stay there.
  EXPECT_TRUE(redirect_kept("https://elsewhere.example/a", "https://evil.example/b"));
  EXPECT_FALSE(redirect_kept(prefix + "a.mp4", "https://evil.example/b"));
  EXPECT_TRUE(redirect_kept(prefix + "a.mp4", prefix + "b/c.mp4"));
}

TEST(Rules, BattlesMedia) {
  const Api api("https://api.zarnell.app");
  const std::string prefix = "https://api.zarnell.app/app/studio/v1/battles/media/";
  // Tighter and looser than the rule above: the rest must be a single file name, so d/v.mp4 fails,
  // but a query may follow it. A slash inside the query fails too, and a query without a name is
  // not enough.
  const Table<std::string, bool> cases = {
      {"v.mp4", true}, {"v.mp4?sig=ab", true}, {"v.mp4?s=a/b", false}, {"", false}, {"?x", false}, {"d/v.mp4", false},
      {"..v.mp4", false}, {"v.mp4#x", false}, {"u@v.mp4", false}, {"v\\w.mp4", false},
  };
  for (const auto& [rest, expected] : cases) EXPECT_EQ(api.battles_media_ok(prefix + rest), expected) << rest;
  // The address matches the client's own base and is still refused, because both use plain http.
  EXPECT_FALSE(Api("http://api.zarnell.app").battles_media_ok("http://api.zarnell.app/app/studio/v1/battles/media/v"));
}

TEST(Rules, HttpsHostIn) {
  // A bare domain also admits its subdomains, but only at a dot: a cdn. prefix passes, while a
  // longer name that merely ends in the same letters does not.
  const std::string_view domains[] = {"zarnell.app"};
  // The verdict falls on the parsed address, not on the raw text: outer spaces, tabs and newlines
  // vanish, backslashes count as slashes, %2E becomes a dot and capitals are lowered before the
  // host is compared. Port 443 is accepted and 444 is not, and a user name before the host fails.
  // With a backslash before the @, the host has already ended, so the name after the @ is only
  // path. The literal with \xBC is split because the c after it would be read as another hex
  // digit.
  const Table<std::string, bool> cases = {
      {"https://zarnell.app/a.png", true},
      {"https://cdn.zarnell.app/a.png", true},
      {"https://cdn.zarnell.app:443/a.png", true},
      {"HTTPS://CDN.ZARNELL.APP/a.png", true},
      {"  https://zarnell.app/a\t.png\n", true},
      {"https:\\\\zarnell.app\\a.png", true},
      {"https://zarnell%2Eapp/a.png", true},
      {"https://xn--bcher-kva.zarnell.app/", true},
      {"https://b\xC3\xBC" "cher.zarnell.app/", true},  // IDNA to ASCII
      {"https://evilzarnell.app/a.png", false},
      {"https://zarnell.app:444/a.png", false},
      {"https://user@zarnell.app/a.png", false},
      {"https://user:pw@zarnell.app/a.png", false},
      {"https://zarnell.app@evil.example/a.png", false},
      {"https://evil.example\\@zarnell.app/", false},
      {"http://zarnell.app/a.png", false},
      {"//zarnell.app/a.png", false},
      {"https://zarnell.app.evil.example/", false},
      {"https:///", false},
      {"https://", false},
      {"javascript:zarnell.app", false},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(https_host_in(url, domains), expected) << url;
}

TEST(Rules, PictureAndAvatarAddresses) {
  EXPECT_TRUE(stage_image_url_ok("https://p16-sign.tiktokcdn-us.com/a.jpeg"));
  EXPECT_TRUE(stage_image_url_ok("https://zarnell.app/a.png"));
  EXPECT_FALSE(stage_image_url_ok("https://example.com/a.png"));
  // No result means that there is no usable picture. A path with one leading slash is completed
  // with the site's own host, while two slashes would name a host and are refused, even if that
  // host is the right one.
  const Table<std::optional<std::string>, std::optional<std::string>> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"/a.png", "https://zarnell.app/a.png"},
      {"https://p16.tiktokcdn.com/x.png", "https://p16.tiktokcdn.com/x.png"},
      {"//zarnell.app/a.png", std::nullopt},
      {"https://example.com/a.png", std::nullopt},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(admin_avatar_url(url), expected) << url.value_or("none");
}

TEST(Rules, IdsAndHandles) {
  // Ids have 1 to 64 characters: 64 pass and 65 fail. Letters, digits, - and _ are accepted, a dot
  // or a non-ASCII letter is not.
  const Table<std::string, bool> ids = {
      {"", false}, {std::string(64, 'a'), true}, {std::string(65, 'a'), false}, {"a-B_9", true}, {"a.b", false},
      {"caf\xC3\xA9", false},
  };
  for (const auto& [id, expected] : ids) EXPECT_EQ(valid_id(id), expected) << id;

  // The error is compared as a whole value, so a change to its code or wording has to be repeated
  // here.
  const ApiError invalid =
      ApiError::local("invalid_handle", "Enter a TikTok handle of 2 to 50 letters, digits, dots or underscores.");
  // Outer whitespace and leading @ signs go first and the length is counted after that: "@a"
  // leaves one character, below the minimum of 2. The case of the letters is kept, 50 characters
  // pass and 51 fail.
  const Table<std::string, std::expected<std::string, ApiError>> handles = {
      {"  @@Some.One_1 \n", "Some.One_1"},
      {"@a", std::unexpected(invalid)},
      {std::string(50, 'h'), std::string(50, 'h')},
      {std::string(51, 'h'), std::unexpected(invalid)},
      {"two words", std::unexpected(invalid)},
      {"@", std::unexpected(invalid)},
  };
  for (const auto& [text, expected] : handles) EXPECT_EQ(live_handle(text), expected) << text;
}

TEST(Rules, IsoMs) {
  // Fraction and offset have no effect: 12:00:00.123+02:00 gives the same 1709208000000 as
  // 12:00:00Z. Days and seconds may run over, so 31 February 2024 becomes 2 March and second 60
  // becomes the next minute, but month 13, day 0 and hour 24 fail. Times before 1970 have no
  // result. Where the expected value is itself a call of iso_ms, the row only shows that two texts
  // give the same time.
  const Table<std::string, std::optional<std::uint64_t>> cases = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-02-29T12:00:00Z", 1709208000000},
      {"2024-02-29T12:00:00.123+02:00", 1709208000000},
      {"2024-02-31T00:00:00", *iso_ms("2024-03-02T00:00:00")},
      {"2016-12-31T23:59:60Z", *iso_ms("2017-01-01T00:00:00Z")},
      {"2016-12-31T23:59x60Z", *iso_ms("2016-12-31T23:59:60Z")},  // position 16 is not examined
      {"1969-12-31T23:59:59Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-01-01 00:00:00Z", std::nullopt},
      {"2024-01-01T00:00:0", std::nullopt},
      {"2024-01-00T00:00:00", std::nullopt},
      {"2024-01-01T24:00:00", std::nullopt},
      {"+2024-01-01T00:00:00", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(iso_ms(text), expected) << text;
}

TEST(Url, ParsesAndResolvesAsTheStandardDoes) {
  const url::Url base = *url::parse("https://a.example/x/y/z.png?q#f");
  // Results are the normalized text: a default port is dropped, ".." removes the segment before it
  // and spaces become %20. In the host 0x7f.1, the first number gives the byte 127 and the last
  // one fills the other three bytes, ending in 1; 256 does not fit a byte and fails. "https:rel"
  // has the base's scheme but no slashes, so it resolves like a relative path, to /x/y/rel.
  const Table<std::string, std::optional<std::string>> cases = {
      {"HTTPS://A.Example:443/p", "https://a.example/p"},
      {"https://a.example:8443", "https://a.example:8443/"},
      {"https://a.example:65536/", std::nullopt},
      {"https://a.example:8x/", std::nullopt},
      {"http://a.example:80/", "http://a.example/"},
      {"https://u:p@a.example/", "https://u:p@a.example/"},
      {"https://a.example/a b/../c?d e#f g", "https://a.example/c?d%20e#f%20g"},
      {"https://0x7f.1/", "https://127.0.0.1/"},
      {"https://256.0.0.1/", std::nullopt},
      {"https://a b.example/", std::nullopt},
      {"https://[::1]:8080/", "https://[::1]:8080/"},
      {"/root", "https://a.example/root"},
      {"rel.png", "https://a.example/x/y/rel.png"},
      {"../up.png", "https://a.example/x/up.png"},
      {"?other", "https://a.example/x/y/z.png?other"},
      {"//b.example/n", "https://b.example/n"},
      {"http://c.example", "http://c.example/"},
      {"https:rel", "https://a.example/x/y/rel"},
      {"file:///etc/passwd", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    // The base is passed for each row, so the absolute addresses also show that they take nothing
    // from it.
    const auto parsed = url::parse(input, &base);
    EXPECT_EQ(parsed ? std::optional(parsed->href()) : std::nullopt, expected) << input;
  }
  EXPECT_FALSE(url::parse("rel.png"));  // relative without a base
  // A scheme without slashes parses as well, but has no host, so callers must check before using
  // one.
  EXPECT_EQ(url::parse("mailto:x@y")->scheme, "mailto");
  EXPECT_FALSE(url::parse("mailto:x@y")->host);
}

// Inputs the URL fuzz target found or started from, replayed in every build.
TEST(Url, FuzzInputsKeepTheirProperties) {
  const std::filesystem::path folder = test_support::test_data() / "url-fuzz";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The file is opened in binary mode and read whole, so the checked bytes are exactly those on
    // disk.
    const std::string input(std::istreambuf_iterator<char>(in), {});
    // An empty result means that the properties held; otherwise the text appears in the failure
    // beside the file's path.
    EXPECT_EQ(url_fuzz::check(input), "") << entry.path();
    ++count;
  }
  // With an empty folder the loop would check nothing and pass, so at least one input is demanded.
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace api
