/*
 * Checks which picture links the cache accepts and how an entry moves between pending, ready and
 * failed. want registers a link, or returns its picture once that is ready; the fetch function
 * given to the cache loads the bytes; pump brings finished results in, and pump(true) waits for
 * them. Gates hold a fetch in the middle and a held clock moves the retry times, so the tests can
 * look at states that would otherwise pass too quickly. The limits covered are eight pending
 * links, 32 entries and a retry delay of at most 60 seconds.
 */
#include "renderer/battle3d/picture_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "gate.hpp"
#include "renderer/battle3d/picture_links.hpp"
#include "test_support/held_clock.hpp"

namespace renderer::battle3d {
namespace {

using std::chrono::seconds;
using testing::Gate;

// A 2 x 2 picture: straight RGBA, half-transparent red first.
std::vector<std::uint8_t> small_picture() {
  return {200, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255, 10, 10, 10, 255};
}

// The same bytes for any link, since these tests look at the state of an entry and not at which
// picture it got.
std::optional<std::vector<std::uint8_t>> picture_for(const std::string&) { return small_picture(); }

bool admitted(const std::string& link) {
  // The fetch fails on purpose: a link that is let in has a state as soon as it is wanted,
  // whatever becomes of its fetch, while a refused link has none.
  PictureCache cache([](const std::string&) { return std::nullopt; }, {});
  cache.want(link);
  return cache.state(link).has_value();
}

struct LinkCase {
  std::string link;
  bool admitted;
};

TEST(PictureCacheTest, AdmitsOnlySampleLocalGiftAndAllowedHttpsLinks) {
  const std::string path = "/" + std::string(2048 - 26, 'a');
  // Upper case is fine in the host but not in the scheme. The host ends at a slash, question mark
  // or hash, and a port or user name is refused. Samples run from 1 to 12, with a plus sign
  // allowed. Gift files need an absolute path through a folder named "gifts" and a name of 1 to 20
  // digits: the 20-digit name passes, the 21-digit one does not.
  const LinkCase cases[] = {
      {"https://p16-sign.tiktokcdn.com/a.webp", true},
      {"https://P16-Sign.TikTokCDN.com/a.webp", true},
      {"https://cdn.zarnell.app/avatar.png", true},
      {"https://zarnell.app/avatar.png", true},
      {"https://a.byteimg.com?x=1", true},
      {"https://tiktokcdn.com#f", true},
      {"https://p16.tiktokcdn.com" + path, true},  // 2048 bytes
      {"https://p16.tiktokcdn.com" + path + "a", false},  // 2049 bytes
      {"HTTPS://p16.tiktokcdn.com/a.webp", false},
      {"http://p16.tiktokcdn.com/a.webp", false},
      {"ftp://p16.tiktokcdn.com/a.webp", false},
      {"https://p16.tiktokcdn.com:443/a.webp", false},
      {"https://me@p16.tiktokcdn.com/a.webp", false},
      {"https:// p16.tiktokcdn.com/a.webp", false},
      {"https://\tp16.tiktokcdn.com/a.webp", false},
      {"https://p16.tiktokcdn.com/a b.webp", false},
      {"https://p16.tiktokcdn.com/a\tb.webp", false},
      {"https://p16.tiktokcdn.com/a\u00a0b.webp", false},  // no-break space
      {"https://p16.tiktokcdn.com/a\u0085.webp", false},   // a C1 control
      {"https://p16.tiktokcdn.com/a\x7f.webp", false},
      {"https://eviltiktokcdn.com/a.webp", false},
      {"https://notzarnell.app/a.png", false},
      {"https://tiktokcdn.com.example.org/a.webp", false},
      {"https://p16_x.tiktokcdn.com/a.webp", false},
      {"https:///a.webp", false},
      {"sample:1", true},
      {"sample:12", true},
      {"sample:+7", true},
      {"sample:0", false},
      {"sample:13", false},
      {"sample:", false},
      {"sample:-1", false},
      {"/home/me/.local/share/zz/gifts/123.img", true},
      {"/gifts/1.img", true},
      {"/data/gifts/12345678901234567890.img", true},
      {"/data/gifts/123456789012345678901.img", false},
      {"/data/Gifts/123.img", false},
      {"data/gifts/123.img", false},
      {"/data/gifts/12a3.img", false},
      {"/data/gifts/.img", false},
      {"/data/gifts/123.png", false},
      {"/data/gifts/123.img/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(admitted(c.link), c.admitted) << c.link;
}

TEST(PictureCacheTest, HostAllowedTakesTheDomainsAndTheirSubdomainsOnly) {
  EXPECT_TRUE(host_allowed("muscdn.com"));
  EXPECT_TRUE(host_allowed("a.b.ibytedtos.com"));
  EXPECT_TRUE(host_allowed("media.zarnell.app"));
  // The text ends in an allowed domain, but no dot comes before it, so it is a different domain
  // and not a subdomain.
  EXPECT_FALSE(host_allowed("xmuscdn.com"));
  EXPECT_FALSE(host_allowed("muscdn.com."));
  EXPECT_FALSE(host_allowed(""));
}

TEST(PictureCacheTest, ANinthLinkWaitsUntilFewerThanEightArePending) {
  Gate gate;
  PictureCache cache(
      [&](const std::string& link) {
        gate.pass();
        return picture_for(link);
      },
      {});
  // The gate holds the fetches, so all eight links stay pending and want has no picture to return
  // yet.
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(cache.want("sample:" + std::to_string(n)), nullptr);
  EXPECT_EQ(cache.want("sample:9"), nullptr);
  // The ninth link is not queued or remembered; the caller has to want it again later.
  EXPECT_FALSE(cache.state("sample:9"));
  EXPECT_EQ(cache.size(), 8u);

  gate.allow();
  // pump(false) does not wait for a result, so it is called again and again until the first
  // picture has come in.
  ASSERT_TRUE(testing::eventually([&] {
    cache.pump(false);
    return cache.state("sample:1")->first == PictureState::Ready;
  }));
  EXPECT_NE(cache.want("sample:1"), nullptr);
  // sample:1 is ready and no longer counts as pending, so there is room for this link now.
  cache.want("sample:9");
  EXPECT_EQ(cache.state("sample:9")->first, PictureState::Pending);
  // Lets go of the fetches still held, before the cache and then the gate go out of scope.
  gate.open();
}

TEST(PictureCacheTest, EvictsTheOldestEvenMidFetchAndDropsItsLateResult) {
  const auto clock = std::make_shared<test_support::HeldClock>();
  Gate retry;
  std::atomic<int> first_fetches = 0;
  PictureCache cache(
      [&](const std::string& link) -> std::optional<std::vector<std::uint8_t>> {
        // The first fetch of sample:1 fails at once and its second is held in the gate, which
        // makes the entry both the oldest one and pending again.
        if (link != "sample:1") return picture_for(link);
        if (first_fetches++ == 0) return std::nullopt;
        retry.pass();
        return picture_for(link);
      },
      {.clock = clock});
  cache.want("sample:1");
  cache.pump(true);
  ASSERT_EQ(cache.state("sample:1")->first, PictureState::Failed);
  for (int n = 1; n <= 31; ++n) {
    cache.want("https://p16.tiktokcdn.com/" + std::to_string(n));
    // Pumping after each link keeps the pending count low; 31 links at once would run into the
    // limit of eight.
    cache.pump(true);
  }
  ASSERT_EQ(cache.size(), 32u);

  // Two seconds is the delay after a first failure, so the next want starts a new fetch.
  clock->advance(seconds(2));
  cache.want("sample:1");  // the retry is now held in the fetch
  ASSERT_EQ(cache.state("sample:1")->first, PictureState::Pending);
  ASSERT_TRUE(retry.arrived(1));
  // The 33rd link pushes out sample:1. Its retry did not make it any younger, and being in the
  // middle of a fetch does not protect it.
  cache.want("https://p16.tiktokcdn.com/new");
  EXPECT_EQ(cache.size(), 32u);
  EXPECT_FALSE(cache.state("sample:1"));

  retry.open();
  cache.pump(true);
  EXPECT_EQ(cache.state("https://p16.tiktokcdn.com/new")->first, PictureState::Ready);
  // The late result finds no entry and must not create one, or the cache would grow past its
  // limit.
  EXPECT_FALSE(cache.state("sample:1"));
  EXPECT_NE(cache.want("https://p16.tiktokcdn.com/2"), nullptr);
}

TEST(PictureCacheTest, RetriesAFailingLinkAfterTheBackOffNeverSooner) {
  const auto clock = std::make_shared<test_support::HeldClock>();
  std::atomic<int> fetches = 0;
  PictureCache cache(
      [&](const std::string&) {
        ++fetches;
        return std::nullopt;
      },
      {.clock = clock});
  const std::string link = "sample:3";
  cache.want(link);
  cache.pump(true);
  std::uint32_t failures = 1;
  // The delay doubles from 2 s with each failure in a row: 2, 4, 8, 16, 32. The next would be 64
  // and is cut to 60, where it stays.
  for (int delay : {2, 4, 8, 16, 32, 60, 60}) {
    ASSERT_EQ(cache.state(link), std::pair(PictureState::Failed, failures));
    // One millisecond short of the delay, wanting the link must not start a fetch; the last
    // millisecond then makes it due.
    clock->advance(seconds(delay) - std::chrono::milliseconds(1));
    cache.want(link);
    EXPECT_EQ(cache.state(link)->first, PictureState::Failed) << "retried before " << delay << " s";
    clock->advance(std::chrono::milliseconds(1));
    cache.want(link);
    EXPECT_EQ(cache.state(link)->first, PictureState::Pending) << "not retried after " << delay << " s";
    cache.pump(true);
    ++failures;
  }
  // One first fetch and seven retries.
  EXPECT_EQ(fetches, 8);
  EXPECT_EQ(retry_delay(0), seconds(2));
  // A very large failure count still gives the upper limit, so the doubling must not overflow.
  EXPECT_EQ(retry_delay(100), seconds(60));
}

TEST(PictureCacheTest, AResultThatIsNoSquarePictureCountsAsAFailure) {
  // 12 bytes are three RGBA pixels. A square needs 4 bytes for 1 x 1 or 16 for 2 x 2, so no side
  // length fits.
  PictureCache cache([](const std::string&) { return std::vector<std::uint8_t>(12, 255); }, {});
  cache.want("sample:2");
  cache.pump(true);
  EXPECT_EQ(cache.state("sample:2"), std::pair(PictureState::Failed, 1u));
}

TEST(PictureCacheTest, KeepsStraightBytesBesideThePremultipliedImageWhenAsked) {
  PictureCache kept(picture_for, {.keep_rgba = true});
  PictureCache plain(picture_for, {});
  for (PictureCache* cache : {&kept, &plain}) {
    cache->want("sample:4");
    cache->pump(true);
  }
  const SharedPicture with = kept.want("sample:4");
  const SharedPicture without = plain.want("sample:4");
  ASSERT_TRUE(with && without);
  EXPECT_EQ(with->rgba, small_picture());
  EXPECT_TRUE(without->rgba.empty());
  EXPECT_EQ(with->image.width(), 2u);
  // Red 200 at alpha 128 is premultiplied with rounding: (25600 + 127) / 255 gives 100, while the
  // straight copy keeps 200.
  EXPECT_EQ(with->image.pixels()[0], (200 * 128 + 127) / 255);
}

TEST(PictureCacheTest, PumpWaitsForResultsOnlyWhileSomethingIsPendingAndAtMostTheResultWait) {
  EXPECT_EQ(PictureCache::Options{}.result_wait, std::chrono::seconds(20));
  Gate gate;
  PictureCache cache(
      [&](const std::string& link) {
        gate.pass();
        return picture_for(link);
      },
      {.result_wait = std::chrono::milliseconds(200)});
  const auto idle_start = std::chrono::steady_clock::now();
  cache.pump(true);  // nothing pending: at once
  EXPECT_LT(std::chrono::steady_clock::now() - idle_start, std::chrono::milliseconds(200));

  cache.want("sample:5");
  const auto start = std::chrono::steady_clock::now();
  cache.pump(true);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // Running out of time is not a failure: the link stays pending, and a later pump can still bring
  // its picture in.
  EXPECT_EQ(cache.state("sample:5")->first, PictureState::Pending);
  gate.open();
  cache.pump(true);
  EXPECT_NE(cache.want("sample:5"), nullptr);
}

}  // namespace
}  // namespace renderer::battle3d
