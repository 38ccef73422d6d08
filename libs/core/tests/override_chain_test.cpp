// Long override chains, as a command file of many `world` lines makes them:
// every walk works each link out at most once or twice, settling keeps the
// answers, and neither settling nor freeing a chain nests a call per link.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "../src/override_walk.hpp"
#include "core/fx_forced.hpp"
#include "director_fixtures.hpp"

namespace {

using core::fx_channels::Forced;
using core_test::roster_of;
using namespace core::world_director;

// Short command scripts are repeated thousands of times to build chains of overrides joined
// through their previous pointers. One test records the pick and the flight at several beats,
// bounds the steps each walk takes, then settles the chain and asks again; the other drops the
// chain without settling it. Both tests run once for each script in the table.
constexpr std::uint64_t kSeed = 21;
constexpr float kCommandBeat = 40.0f;

std::string repeated(std::string_view lines, std::size_t times) {
  std::string script;
  script.reserve(lines.size() * times);
  for (std::size_t i = 0; i < times; ++i) script.append(lines);
  return script;
}

// Counts with a loop, since a call per link could exhaust the stack on chains this long. The head
// counts as one, so an override without a command gives 1.
std::size_t links_in(const Override& chain) {
  std::size_t links = 1;
  for (const Override* link = &chain; link->command() != nullptr; link = link->command()->previous.get()) ++links;
  return links;
}

struct LongScript {
  const char* name;
  std::string_view lines;  // one round of the script
  std::size_t rounds;
  const char* same_as;  // a short script with the same answers ("": the schedule's), or null
};

// The last row leaves same_as null, so it skips the comparison with a short script and checks only
// the step limits and the settled answers.
const LongScript kScripts[] = {
    {"unknown world names", "world nowhere\n", 10'000, ""},
    {"holds", "world hold\n", 200'000, "world hold\n"},
    {"every kind of link", "world face\nworld hold\nworld next\nworld w1\nworld auto\nworld nowhere\n", 20'000, {}},
};

class LongChain : public testing::TestWithParam<LongScript> {
 protected:
  WorldDirector director;
  Roster roster = roster_of({1, 4, 3});

  Forced applied(std::string_view script) {
    Forced forced;
    const auto count = forced.apply(script, kCommandBeat);
    // This cannot be an ASSERT, which needs a function returning void.
    EXPECT_TRUE(count.has_value());
    return forced;
  }
};

TEST_P(LongChain, EveryWalkWorksEachLinkOutOnceAndSettlingKeepsTheAnswers) {
  const LongScript& s = GetParam();
  Forced forced = applied(repeated(s.lines, s.rounds));
  const std::size_t links = links_in(forced.world);
  // A chain that stayed short would make the step limits below prove nothing, so the test stops
  // here.
  ASSERT_GT(links, s.rounds);

  // No beat lies before the command beat, the point at which the chain is settled later.
  const float beats[] = {kCommandBeat, kCommandBeat + 3.0f, kCommandBeat + 9.5f, 400.0f};
  std::vector<WorldPick> picks;
  std::vector<TravelState> flights;
  for (const float beat : beats) {
    // Each question gets its own walk, so steps() counts the work of that question alone.
    ChainWalk by_pick(director, kSeed, roster, forced.world);
    picks.push_back(by_pick.pick(beat));
    EXPECT_LE(by_pick.steps(), links) << beat;
    ChainWalk by_flight(director, kSeed, roster, forced.world);
    flights.push_back(by_flight.flight(beat));
    EXPECT_LE(by_flight.steps(), 2 * links) << beat;
  }

  if (s.same_as != nullptr) {
    const Forced reference = applied(s.same_as);
    for (std::size_t i = 0; i < std::size(beats); ++i) {
      EXPECT_EQ(picks[i], now(director, kSeed, roster, reference.world, beats[i])) << beats[i];
      EXPECT_EQ(flights[i], travel(director, kSeed, roster, reference.world, beats[i])) << beats[i];
    }
  }

  // The answers taken from the long chain must survive its reduction to four links or fewer.
  settle(director, kSeed, roster, forced.world, kCommandBeat);
  EXPECT_LE(links_in(forced.world), 4u);
  for (std::size_t i = 0; i < std::size(beats); ++i) {
    EXPECT_EQ(now(director, kSeed, roster, forced.world, beats[i]), picks[i]) << beats[i];
    EXPECT_EQ(travel(director, kSeed, roster, forced.world, beats[i]), flights[i]) << beats[i];
  }
}

TEST_P(LongChain, AnUnsettledChainIsFreedWhole) {
  const LongScript& s = GetParam();
  Forced forced = applied(repeated(s.lines, s.rounds));
  ASSERT_GT(links_in(forced.world), s.rounds);
  // Assigning over the head releases the whole old chain at once; a nested destructor call per
  // link could overflow the stack here.
  forced.world = Override{Auto{}};
  EXPECT_EQ(links_in(forced.world), 1u);
}

INSTANTIATE_TEST_SUITE_P(CommandFiles, LongChain, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<LongScript>& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so "every
                           // kind of link" becomes every_kind_of_link.
                           for (const char c : std::string_view(info.param.name)) name += c == ' ' ? '_' : c;
                           return name;
                         });

}  // namespace
