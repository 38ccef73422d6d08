// The watcher's comparison of one page with the last, its poster record and
// its waits, as plain values.
#include "jobs_watch/watch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jobs_watch {
namespace {

using namespace std::chrono_literals;

// Every call gives the id "j", so jobs built for two pages are one job whose status changed, not
// two jobs.
api::Job job(std::string status, bool sample = false) {
  return {.id = "j", .status = std::move(status), .sample = sample};
}

TEST(Step, EachTransitionIsReportedAsFinishedOrReadyOrNeither) {
  struct Case {
    std::string name;
    std::optional<api::Job> before;  // the job on the last page; none: a new job
    // Whether a page came before the one under test; a job first seen ready is reported ready only
    // then, and not if it is a sample.
    bool primed;
    api::Job now;
    bool finished;
    bool ready;
  };
  // A known job finishes when it leaves a pending status for one that is not pending: "processing"
  // to "queued" reports nothing, and "Queued" does not count as pending, so its change to "ready"
  // reports neither.
  const std::vector<Case> cases{
      {"ready at the first poll", std::nullopt, false, job("ready"), false, false},
      {"first seen ready later", std::nullopt, true, job("ready"), false, true},
      {"a sample first seen ready", std::nullopt, true, job("ready", true), false, false},
      {"first seen in review", std::nullopt, true, job("in_review"), false, false},
      {"a sample queued then ready", job("queued", true), true, job("ready", true), true, true},
      {"processing then failed", job("processing"), true, job("failed"), true, false},
      {"processing then queued", job("processing"), true, job("queued"), false, false},
      {"stays ready", job("ready"), true, job("ready"), false, false},
      {"ready then processing", job("ready"), true, job("processing"), false, false},
      {"statuses are exact", job("Queued"), true, job("ready"), false, false},
  };
  for (const Case& c : cases) {
    Watch watch;
    // This earlier step primes the watch as well, so the next line is needed only for a job that
    // is new.
    if (c.before) watch.step({*c.before});
    if (c.primed && !c.before) watch.step({api::Job{.id = "other", .status = "ready"}});
    const Step step = watch.step({c.now});
    EXPECT_EQ(!step.finished.empty(), c.finished) << c.name;
    EXPECT_EQ(!step.ready.empty(), c.ready) << c.name;
    EXPECT_TRUE(watch.primed);
    EXPECT_EQ(watch.seen.size(), 1u) << c.name;  // the other job left the page
  }
}

TEST(Step, APosterIsFetchedForNewAndChangedJobsAndAtMostFourTimesWhileMissing) {
  Watch watch;
  api::Job still{.id = "p", .status = "ready", .stillUrl = "https://media.zarnell.app/p.webp"};
  std::vector<bool> fetched;
  for (int poll = 0; poll < 6; ++poll) {
    const Step step = watch.step({still});
    fetched.push_back(!step.fetch.empty());
    // A miss is recorded only after a requested fetch: polls 0 to 3 take the count from 0 to 4,
    // and polls 4 and 5 request nothing.
    if (!step.fetch.empty()) watch.set_poster("p", std::nullopt);
  }
  EXPECT_EQ(fetched, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(watch.seen.at("p").poster_misses, 4);

  // The loss of the still is a change: the count starts again, and a job
  // without a still is not fetched again.
  api::Job bare{.id = "p", .status = "ready"};
  // The fetch list holds positions in the page just given, here 0 for its only job.
  EXPECT_EQ(watch.step({bare}).fetch, std::vector<std::size_t>{0});
  EXPECT_EQ(watch.seen.at("p").poster_misses, 0);
  EXPECT_TRUE(watch.step({bare}).fetch.empty());
  EXPECT_EQ(watch.step({still}).fetch, std::vector<std::size_t>{0});

  // A recorded poster stays while the job is unchanged and ends the fetches.
  watch.set_poster("p", "/c/p.still.webp");
  EXPECT_TRUE(watch.step({still}).fetch.empty());
  EXPECT_EQ(watch.poster("p"), "/c/p.still.webp");
  // An id that is not on the last page is ignored; no entry is made for it.
  watch.set_poster("gone", "/c/x.webp");
  EXPECT_EQ(watch.poster("gone"), std::nullopt);
}

TEST(Step, MissesStayAtTheTop) {
  Watch watch;
  watch.step({api::Job{.id = "p", .status = "ready"}});
  // The count stops at 255; one that wrapped at 256 would pass through 0 and allow fetches again.
  for (int i = 0; i < 300; ++i) watch.set_poster("p", std::nullopt);
  EXPECT_EQ(watch.seen.at("p").poster_misses, 255);
}

TEST(Delay, TwoSecondsInTheFastWindowOrWhileAJobIsPendingElseThirty) {
  const Clock::time_point now{};
  Watch watch;
  EXPECT_EQ(watch.delay(now), kSlowPoll);
  watch.step({job("ready")});
  EXPECT_EQ(watch.delay(now), kSlowPoll);
  watch.fast_until = now + kFastWindow;
  // The window's end is exclusive: 19 seconds in is still fast, 20 seconds is already slow.
  EXPECT_EQ(watch.delay(now + 19s), kFastPoll);
  EXPECT_EQ(watch.delay(now + 20s), kSlowPoll);
  // The window is over at this time, so the job in review alone keeps the polls fast.
  watch.step({job("ready"), api::Job{.id = "k", .status = "in_review"}});
  EXPECT_EQ(watch.delay(now + 20s), kFastPoll);
  watch.reset();
  EXPECT_FALSE(watch.fast_until);
  EXPECT_TRUE(watch.seen.empty());
  EXPECT_FALSE(watch.primed);
}

}  // namespace
}  // namespace jobs_watch
