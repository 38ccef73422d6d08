/*
 * Feeds hand-made records to a `BrowseCache` and checks the events, questions and record count
 * that come back. The fixture holds a cache browsing one type and a clock value, `now`, which
 * moves only where a test adds to it, so waits and expiries are exact and take no real time.
 * Records go in through `take` and elapsed time is applied by `tick`; both helpers return the
 * events without their type key. Steps within a test build on each other, because the cache keeps
 * what earlier calls gave it.
 */
#include "browse_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "name_of.hpp"

namespace mdns {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

using mdns_test::name;

// The three names form the chain a resolve follows: the PTR at the type names the instance, its
// SRV names the host, and the host's A record gives the address.
const Name kType = name("_stagelink._tcp.local.");
const Name kInstance = name("Main._stagelink._tcp.local.");
const Name kHost = name("stage.local.");

Record ptr(std::uint32_t ttl = 4500) { return {kType, false, ttl, Ptr{kInstance}}; }
Record srv(std::uint16_t port = 7422, std::uint32_t ttl = 120) {
  return {kInstance, true, ttl, Srv{0, 0, port, kHost}};
}
Record txt(std::vector<std::string> strings, std::uint32_t ttl = 4500) { return {kInstance, true, ttl, Txt{strings}}; }
// Without `flush` the address joins those already held for the host; with it the address replaces
// them. A TTL of 0 withdraws it.
Record a(std::uint32_t address, std::uint32_t ttl = 120, bool flush = false) { return {kHost, flush, ttl, A{address}}; }

// A cache browsing the type, and the events it gave so far.
class BrowseCacheTest : public ::testing::Test {
 protected:
  BrowseCacheTest() { cache.add_type(kType); }

  std::vector<BrowseEvent> take(std::vector<Record> records) {
    std::vector<TypedEvent> out;
    cache.take(records, now, out);
    return events_of(out);
  }
  std::vector<BrowseEvent> tick() {
    std::vector<TypedEvent> out;
    cache.tick(now, out);
    return events_of(out);
  }
  static std::vector<BrowseEvent> events_of(const std::vector<TypedEvent>& typed) {
    std::vector<BrowseEvent> out;
    for (const auto& e : typed) out.push_back(e.event);
    return out;
  }
  // `std::get` throws when the event is of another kind, which fails the test.
  static const ServiceResolved& resolved(const BrowseEvent& event) { return std::get<ServiceResolved>(event); }

  BrowseCache cache{16, seconds(1)};
  Clock::time_point now = Clock::time_point() + seconds(1000);
};

TEST_F(BrowseCacheTest, AFullAnswerResolvesWithPortAddressesAndProperties) {
  // The address and the SRV come before the PTR that makes them relevant, so the result must not
  // depend on the order of records within one answer. "=nokey" has no key and is missing from the
  // expected properties.
  const auto events =
      take({a(0x0100000Au), txt({"name=Main", "ID=abc", "Name=second", "flag", "=nokey"}), srv(), ptr()});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<ServiceFound>(events[0]).full_name, "Main._stagelink._tcp.local.");
  const auto& r = resolved(events[1]);
  EXPECT_EQ(r.full_name, "Main._stagelink._tcp.local.");
  EXPECT_EQ(r.port, 7422);
  EXPECT_EQ(r.addresses, std::vector<std::uint32_t>{0x0100000Au});
  // Keys compare without case, the first one wins, a bare key is empty.
  const std::map<std::string, std::string> properties{{"name", "Main"}, {"id", "abc"}, {"flag", ""}};
  EXPECT_EQ(r.properties, properties);
}

TEST_F(BrowseCacheTest, WithoutAddressesItWaitsThenReportsNone) {
  ASSERT_EQ(take({ptr(), srv(), txt({"name=Main"})}).size(), 1u);  // found only
  // 999 ms is still inside the one-second address wait; the next millisecond reaches it exactly,
  // and that already counts as over.
  now += milliseconds(999);
  EXPECT_TRUE(tick().empty());
  now += milliseconds(1);
  const auto events = tick();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(resolved(events[0]).addresses.empty());
  // An address arriving later is a change.
  const auto later = take({a(0x0200000Au)});
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(resolved(later[0]).addresses, std::vector<std::uint32_t>{0x0200000Au});
}

TEST_F(BrowseCacheTest, ChangesGiveANewResolvedAndRepeatsNothing) {
  take({ptr(), srv(), txt({"name=Main"}), a(0x0100000Au)});
  EXPECT_TRUE(take({ptr(), srv(), txt({"name=Main"}), a(0x0100000Au)}).empty());
  const struct {
    const char* what;
    std::vector<Record> records;
  } changes[] = {
      {"port", {srv(7423)}},
      {"TXT", {txt({"name=Other"})}},
      {"an added address", {a(0x0200000Au)}},
      {"addresses flushed", {a(0x0300000Au, 120, true)}},
  };
  // Each row changes the state the row before left, so their order matters. The addresses go from
  // 1 to 1 and 2, then the flush leaves only the third.
  for (const auto& change : changes) {
    const auto events = take(change.records);
    ASSERT_EQ(events.size(), 1u) << change.what;
    EXPECT_TRUE(std::holds_alternative<ServiceResolved>(events[0])) << change.what;
  }
  // Withdrawing the third address leaves an empty list, which also shows that the flush dropped
  // the first two. The instance itself stays and is reported resolved again.
  EXPECT_EQ(resolved(take({a(0x0300000Au, 0)}).at(0)).addresses, std::vector<std::uint32_t>{});
}

TEST_F(BrowseCacheTest, GoodbyesAndExpiryRemove) {
  const struct {
    const char* what;
    std::vector<Record> records;
    seconds wait;
  } cases[] = {
      {"PTR goodbye", {ptr(0)}, seconds(0)},
      {"SRV goodbye", {srv(7422, 0)}, seconds(0)},
      {"TXT goodbye", {txt({}, 0)}, seconds(0)},
      {"SRV expired", {}, seconds(120)},
  };
  // Every round announces the instance anew, which works because the round before ended with an
  // empty cache. Waiting 120 s equals the SRV's TTL, so a record is gone at its expiry, not just
  // after it.
  for (const auto& c : cases) {
    take({ptr(), srv(), txt({"name=Main"}), a(0x0100000Au)});
    now += c.wait;
    auto events = take(c.records);
    const auto ticked = tick();
    // Removal may be reported by `take` or by `tick`; joining both lists checks that it comes
    // exactly once.
    events.insert(events.end(), ticked.begin(), ticked.end());
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(std::get<ServiceRemoved>(events[0]).full_name, "Main._stagelink._tcp.local.") << c.what;
    EXPECT_EQ(cache.size(), 0u) << c.what;
  }
}

TEST_F(BrowseCacheTest, KeepsOnlyAnswersToItsOwnQuestions) {
  take({{name("_other._tcp.local."), false, 4500, Ptr{name("X._other._tcp.local.")}},
        {name("X._other._tcp.local."), true, 120, Srv{0, 0, 1, kHost}},
        {name("elsewhere.local."), true, 120, A{1}},
        // a pointer of the type at a name that is not one of its instances
        {kType, false, 4500, Ptr{name("deeper.X._stagelink._tcp.local.")}}});
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(BrowseCacheTest, StopsAtItsCapacity) {
  BrowseCache small(2, seconds(1));
  small.add_type(kType);
  std::vector<TypedEvent> out;
  // Five different instances compete for two places: the first two give one event each, the other
  // three leave neither a record nor an event.
  for (int i = 0; i < 5; ++i)
    small.take({{kType, false, 4500, Ptr{name("S" + std::to_string(i) + "._stagelink._tcp.local.")}}}, now, out);
  EXPECT_EQ(small.size(), 2u);
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(BrowseCacheTest, AsksAgainAtEightyPercentOfTheTtl) {
  take({ptr(), srv(7422, 100), txt({"name=Main"}), a(0x0100000Au, 100)});
  EXPECT_TRUE(cache.refresh_questions(now).empty());
  // 80 s is 80% of the 100 s TTL given to the SRV and A records.
  now += seconds(80);
  const auto questions = cache.refresh_questions(now);
  EXPECT_NE(std::ranges::find(questions, Question{kInstance, Type::Srv, false}), questions.end());
  EXPECT_NE(std::ranges::find(questions, Question{kHost, Type::A, false}), questions.end());
  // Asking marks the records as asked, so a second call at the same time gives nothing.
  EXPECT_TRUE(cache.refresh_questions(now).empty());
  // An answer starts the TTL afresh: no removal at the old expiry.
  take({srv(7422, 100), a(0x0100000Au, 100)});
  // Now 110 s after the first answer, past its expiry at 100 s, but only 30 s into the renewed
  // TTL.
  now += seconds(30);
  EXPECT_TRUE(tick().empty());
}

TEST_F(BrowseCacheTest, AsksForTheMissingPartsOfAnAnnouncedInstance) {
  take({ptr()});
  const auto questions = cache.refresh_questions(now);
  // No address question yet: the host's name is unknown until an SRV arrives.
  const std::vector<Question> expected{{kInstance, Type::Srv, false}, {kInstance, Type::Txt, false}};
  EXPECT_EQ(questions, expected);
  EXPECT_TRUE(cache.refresh_questions(now).empty());
}

}  // namespace
}  // namespace mdns
