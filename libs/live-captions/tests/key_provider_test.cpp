/*
 * Drives a KeyProvider through scripted fetch replies and checks whether each get yields a key, a
 * wait or a final refusal. The time is a plain millisecond number passed to get, so the tests step
 * to the exact edge of a wait or renewal without sleeping. The provider keeps its key, standing
 * wait and failure count from one get to the next, so the order of calls within a test matters.
 * The request counter tells an answer from that state apart from one that took a fetch.
 */
#include "live_captions/key_provider.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "loopback.hpp"

namespace live_captions {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Answers each request with the next scripted outcome and counts requests.
class ScriptedKeys final : public KeyFetch {
 public:
  explicit ScriptedKeys(std::deque<KeyOutcome> script, int* requests) : script_(std::move(script)), requests_(requests) {}
  boost::asio::awaitable<KeyOutcome> fetch() override {
    ++*requests_;
    // A request beyond the script fails like a network error, so an unexpected fetch shows up as a
    // wait instead of reading an empty queue.
    if (script_.empty()) co_return KeyFailure{KeyOther{"network"}};
    KeyOutcome next = std::move(script_.front());
    script_.pop_front();
    co_return next;
  }

 private:
  std::deque<KeyOutcome> script_;
  int* requests_;
};

class KeyProviderTest : public ::testing::Test {
 protected:
  // Builds a new provider, which drops the earlier key, wait and failure count; requests_ keeps
  // counting across calls.
  void script(std::deque<KeyOutcome> outcomes) {
    provider_ = KeyProvider::make(std::make_unique<ScriptedKeys>(std::move(outcomes), &requests_));
  }
  // Runs each get to its end on a fresh io_context, while the provider and its state live on in
  // the fixture.
  Fetched get(std::uint64_t now_ms) {
    return live_captions::testing::run_client([&](auto) { return provider_->get(now_ms); });
  }

  std::shared_ptr<KeyProvider> provider_;
  int requests_ = 0;
};

const KeyOutcome kRateLimited = KeyFailure{KeyRateLimited{}};
const KeyOutcome kNetwork = KeyFailure{KeyOther{"network"}};
KeyOutcome rate_limited(std::uint64_t seconds) { return KeyFailure{KeyRateLimited{seconds}}; }
Fetched wait(milliseconds ms) { return FetchedWait{ms}; }

TEST_F(KeyProviderTest, HandsOutTheKeyUntilItsRenewalTimeWithoutAskingAgain) {
  // The first key lives 600 s and is renewed a fifth of that, 120 s, early: 1000000 - 120000 =
  // 880000. One millisecond before that it is still handed out.
  script({IssuedKey{"first", 1000000, 600}, IssuedKey{"second", 2000000, 600}});
  EXPECT_EQ(get(0), Fetched(FetchedKey{"first"}));
  EXPECT_EQ(get(879999), Fetched(FetchedKey{"first"}));
  EXPECT_EQ(requests_, 1);
  EXPECT_EQ(get(880000), Fetched(FetchedKey{"second"}));
  EXPECT_EQ(requests_, 2);
}

TEST_F(KeyProviderTest, RateLimitedWaitsAreHeldBetweenFiveAndSixtySeconds) {
  struct Case {
    KeyOutcome reply;
    milliseconds wait;
  };
  // The last reply names the largest 64-bit number of seconds, which would overflow if turned into
  // milliseconds before being limited to 60 s.
  const std::vector<Case> cases = {{rate_limited(2), seconds(5)}, {rate_limited(300), seconds(60)},
                                   {rate_limited(10), seconds(10)},
                                   {rate_limited(18446744073709551615ull), seconds(60)}};
  for (const auto& c : cases) {
    script({c.reply});
    EXPECT_EQ(get(1000), wait(c.wait));
  }
}

TEST_F(KeyProviderTest, FailuresWithoutAWaitGrowTheBackOff) {
  // Each get comes when the last wait is over; rate limiting is held at 5 s at least.
  script({kRateLimited, kRateLimited, kRateLimited, kRateLimited, kRateLimited, kRateLimited, kRateLimited});
  // The plain back-off for failures 1 to 7 is 1, 2, 4, 8, 16, 32 and 60 s; the 5 s floor raises
  // just the first three.
  const std::vector<std::int64_t> waits = {5, 5, 5, 8, 16, 32, 60};
  std::uint64_t now = 0;
  for (std::int64_t seconds_expected : waits) {
    EXPECT_EQ(get(now), wait(seconds(seconds_expected))) << "at " << now;
    // Lands exactly on the end of the wait; a get any earlier would be answered by the standing
    // wait and add no failure.
    now += static_cast<std::uint64_t>(seconds_expected) * 1000;
  }
  EXPECT_EQ(requests_, 7);
}

TEST_F(KeyProviderTest, FailuresOfBothKindsCountTogether) {
  script({rate_limited(5), rate_limited(5), kNetwork});
  EXPECT_EQ(get(0), wait(seconds(5)));
  EXPECT_EQ(get(5000), wait(seconds(5)));
  EXPECT_EQ(get(10000), wait(seconds(4)));  // the third failure: backoff of 3, not held at 5 s
}

TEST_F(KeyProviderTest, AStandingWaitAnswersWithoutARequest) {
  script({KeyFailure{KeyOther{"bad body"}}, IssuedKey{"k", 10'000'000, 0}});
  // The failure at 1000 sets a wait until 2000, so 1999 has 1 ms left and 2000 itself fetches
  // again.
  EXPECT_EQ(get(1000), wait(seconds(1)));
  EXPECT_EQ(get(1999), wait(milliseconds(1)));
  EXPECT_EQ(requests_, 1);
  EXPECT_EQ(get(2000), Fetched(FetchedKey{"k"}));
}

TEST_F(KeyProviderTest, ARefusalIsFinal) {
  for (const auto& [reply, refusal] : {std::pair{KeyOutcome{KeyFailure{KeyNotEnabled{}}}, Refusal::NotEnabled},
                                       std::pair{KeyOutcome{KeyFailure{KeySignedOut{}}}, Refusal::SignedOut}}) {
    // The key behind the refusal would be handed out if the provider asked again, even after
    // invalidate.
    script({reply, IssuedKey{"k", 10'000'000, 0}});
    requests_ = 0;
    EXPECT_EQ(get(0), Fetched(refusal));
    provider_->invalidate();
    EXPECT_EQ(get(100'000), Fetched(refusal));
    EXPECT_EQ(requests_, 1);
  }
}

TEST_F(KeyProviderTest, InvalidateFetchesAtOnceUnlessAWaitStands) {
  script({IssuedKey{"first", 10'000'000, 0}, IssuedKey{"second", 10'000'000, 0}, kNetwork,
          IssuedKey{"third", 10'000'000, 0}});
  EXPECT_EQ(get(0), Fetched(FetchedKey{"first"}));
  provider_->invalidate();
  EXPECT_EQ(get(1), Fetched(FetchedKey{"second"}));
  provider_->invalidate();
  // This fetch fails at 2 and sets a wait until 1002. The invalidate that follows does not shorten
  // it: at 3 there are 999 ms left, and the third key comes at 1002.
  EXPECT_EQ(get(2), wait(seconds(1)));
  provider_->invalidate();
  EXPECT_EQ(get(3), wait(milliseconds(999)));
  EXPECT_EQ(requests_, 3);
  EXPECT_EQ(get(1002), Fetched(FetchedKey{"third"}));
}

TEST_F(KeyProviderTest, AKeyDueForRenewalIsNotHandedOutWhileAFetchFails) {
  // With no lifetime given the lead is 10 s, so the old key is due at 90000 although it expires at
  // 100000.
  script({IssuedKey{"old", 100'000, 0}, kNetwork, IssuedKey{"new", 1'000'000, 0}});
  EXPECT_EQ(get(0), Fetched(FetchedKey{"old"}));
  EXPECT_EQ(get(90'000), wait(seconds(1)));
  EXPECT_EQ(get(90'500), wait(milliseconds(500)));  // the old key is still not handed out
  EXPECT_EQ(get(91'000), Fetched(FetchedKey{"new"}));
}

}  // namespace
}  // namespace live_captions
