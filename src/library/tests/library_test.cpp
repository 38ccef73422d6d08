// The studio state's services for the account: the sign-in slot, the
// wake-up of remote play, the cached files forgotten at sign-out, and the
// clip ids the cache look-up accepts.
#include "library/library.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "test_support/temp_dir.hpp"
#include "token_store/testing/test_stores.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;

// Every call builds its own empty in-memory token store, so a slot, list or wake-up left by one
// test is not seen by the next.
Zovuzo make_studio() { return Zovuzo(api::Api("https://api.zarnell.app"), std::make_shared<token_store::testing::MemoryStore>()); }

// Whether a wait on the channel has ended after the context ran what it could.
class Waiter {
 public:
  // Starts the wait on the Waiter's own context and runs it up to the receive, so the channel
  // already has a pending receiver when the constructor returns. The coroutine writes to `ended`
  // through `this`, so the Waiter has to stay in place while the wait lasts.
  explicit Waiter(std::shared_ptr<SignInChannel> channel) {
    asio::co_spawn(
        context,
        [this, channel]() -> asio::awaitable<void> {
          // `as_tuple` hands an error over as a value. Without it a closed channel would throw
          // here, the detached coroutine would finish silently and `ended` would stay false.
          co_await channel->async_receive(asio::as_tuple(asio::use_awaitable));
          ended = true;
        },
        asio::detached);
    // `poll` runs the handlers that are ready and returns, where `run` would block the test for as
    // long as the wait is pending.
    context.poll();
  }
  // Polls before reading the flag: ending the channel only makes the coroutine ready to resume,
  // and `ended` changes once the context has run it.
  bool has_ended() {
    context.poll();
    return ended;
  }
  asio::io_context context;

 private:
  bool ended = false;
};

// Keeps one sign-in waiting at a time: the newcomer takes the slot and the earlier wait ends
// instead of hanging, while the newcomer's own wait goes on until it is cancelled.
TEST(SignInSlot, ANewSenderEndsTheWaitOfTheOneBefore) {
  Zovuzo studio = make_studio();
  // Lends the channels an executor and is never run here; each wait advances on the context of its
  // Waiter.
  asio::io_context context;
  auto [first_sender, first] = sign_in_channel(context.get_executor());
  Waiter first_wait(first);
  studio.sign_in.put(std::move(first_sender));
  EXPECT_FALSE(first_wait.has_ended());

  auto [second_sender, second] = sign_in_channel(context.get_executor());
  Waiter second_wait(second);
  studio.sign_in.put(std::move(second_sender));
  EXPECT_TRUE(first_wait.has_ended());
  EXPECT_FALSE(second_wait.has_ended());

  tiktok_cancel(studio);
  EXPECT_TRUE(second_wait.has_ended());
  // An empty slot: nothing happens.
  tiktok_cancel(studio);
}

// The reverse order of the test above: the cancel comes while nobody waits yet, so the channel has
// to remember that it has ended. A one-time notice would be lost and the late receiver would hang.
TEST(SignInSlot, ASenderDroppedBeforeTheWaitStillEndsIt) {
  Zovuzo studio = make_studio();
  asio::io_context context;
  auto [sender, channel] = sign_in_channel(context.get_executor());
  studio.sign_in.put(std::move(sender));
  tiktok_cancel(studio);
  Waiter late(channel);
  EXPECT_TRUE(late.has_ended());
}

TEST(FollowRemote, WakesTheJobWatcherEitherWay) {
  // A new studio for each value, so that a wake-up from the round with true cannot pass for one
  // from the round with false.
  for (const bool on : {true, false}) {
    Zovuzo studio = make_studio();
    // Shows that no wake-up is pending beforehand, so the one taken below must come from
    // `follow_remote`.
    EXPECT_FALSE(studio.wake_up.take());
    follow_remote(studio, on);
    EXPECT_TRUE(studio.wake_up.take()) << on;
  }
}

// Puts exactly one entry in each list, whatever the battles list held before, so a count of 1
// means untouched and 0 means emptied.
void list_some(Zovuzo& studio) {
  studio.battles_listed.with([](auto& listed) { listed = {"battles-1"}; });
  studio.admin_jobs.with([](auto& jobs) { jobs["a"] = api::Job{.id = "a"}; });
}
std::size_t listed_battles(Zovuzo& studio) {
  return studio.battles_listed.with([](const auto& listed) { return listed.size(); });
}
std::size_t listed_admin_jobs(Zovuzo& studio) {
  return studio.admin_jobs.with([](const auto& jobs) { return jobs.size(); });
}

// Battle files are told by the start of their name, whatever the extension: "battles-2.part" goes,
// while "my-battles-1.mp4" stays because the prefix is not at its start. The admin folder is left
// to `forget_admin`.
TEST(ForgetCaches, BattleFilesAndTheAdminFolderGoTheRestStays) {
  test_support::TempDir dir;
  const fs::path clips = dir.path() / "clips";
  // The nested folder gets a file below, so removing "admin" has to be recursive; a plain remove
  // fails on a folder that is not empty.
  fs::create_directories(clips / "admin" / "inner");
  for (const char* name : {"battles-1.mp4", "battles-x.jpg", "battles-2.part", "job-1.mp4", "my-battles-1.mp4",
                           "admin/inner/a.mp4"})
    std::ofstream(clips / name) << "x";
  Zovuzo studio = make_studio();
  list_some(studio);

  forget_battles(studio, clips);
  EXPECT_EQ(listed_battles(studio), 0u);
  // Forgetting the battles must not touch the admin list, nor the folder checked further down.
  EXPECT_EQ(listed_admin_jobs(studio), 1u);
  EXPECT_FALSE(fs::exists(clips / "battles-2.part"));
  EXPECT_FALSE(fs::exists(clips / "battles-1.mp4"));
  EXPECT_FALSE(fs::exists(clips / "battles-x.jpg"));
  EXPECT_TRUE(fs::exists(clips / "job-1.mp4"));
  EXPECT_TRUE(fs::exists(clips / "my-battles-1.mp4"));
  EXPECT_TRUE(fs::exists(clips / "admin"));

  forget_admin(studio, clips);
  EXPECT_EQ(listed_admin_jobs(studio), 0u);
  EXPECT_FALSE(fs::exists(clips / "admin"));
  EXPECT_TRUE(fs::exists(clips / "job-1.mp4"));

  // A missing folder is no failure.
  forget_battles(studio, dir.path() / "none");
  forget_admin(studio, dir.path() / "none");

  // Without a clips folder the lists are still emptied.
  list_some(studio);
  // Has a name that `forget_battles` would delete if it reached this folder. It must survive, as
  // the calls below are given an error in place of the path.
  std::ofstream(clips / "battles-3.mp4") << "x";
  forget_battles(studio, std::unexpected(cache_failure()));
  forget_admin(studio, std::unexpected(cache_failure()));
  EXPECT_EQ(listed_battles(studio), 0u);
  EXPECT_EQ(listed_admin_jobs(studio), 0u);
  EXPECT_TRUE(fs::exists(clips / "battles-3.mp4"));
}

// Ids come from the show and the network: only plain names find a file.
TEST(Cached, FindsOnlyClipIdsThatNameAFileInTheFolder) {
  test_support::TempDir dir;
  const fs::path clips = dir.path() / "clips";
  // A folder whose name ends in ".mp4": the path for the id "sub" exists, yet it is not a file to
  // play, so a bare existence check would not do.
  fs::create_directories(clips / "sub.mp4");
  // 64 characters is the greatest length accepted. The file with 65 is written as well, so its
  // refusal comes from the length and not from a missing file.
  const std::string longest(64, 'a');
  for (const std::string& name : {std::string("gift-5655"), std::string("A_b-9"), longest, longest + "a",
                                  std::string("x y"), std::string("é")})
    std::ofstream(clips / (name + ".mp4")) << "x";
  // Lies beside the clips folder, where "../outside" would lead if the id were joined to the path
  // without a check.
  std::ofstream(dir.path() / "outside.mp4") << "x";

  struct Case {
    std::string id;
    bool found;
  };
  // Of the refused ids, only the empty one and "gift-1" have nothing at their path. The others
  // would be found if the id were not checked, or if a folder counted as a clip.
  for (const auto& [id, found] : std::vector<Case>{{"gift-5655", true},
                                                   {"A_b-9", true},
                                                   {longest, true},
                                                   {longest + "a", false},
                                                   {"", false},
                                                   {"x y", false},
                                                   {"é", false},
                                                   {"../outside", false},
                                                   {"sub", false},
                                                   {"gift-1", false}}) {
    const auto clip = cached(clips, id);
    EXPECT_EQ(clip.has_value(), found) << id;
    if (clip) {
      EXPECT_EQ(*clip, clips / (id + ".mp4"));
    }
  }
}


// `clip_path` only joins text: a slash in the id becomes a subfolder and an empty id leaves the
// bare ".mp4". Its result says nothing about the id being valid or the file being there; `cached`
// answers that.
TEST(Cached, ClipPathBuildsThePathOfAnyIdWithoutLooking) {
  EXPECT_EQ(clip_path("/c", "a/b"), fs::path("/c/a/b.mp4"));
  EXPECT_EQ(clip_path("/c", ""), fs::path("/c/.mp4"));
}

// Three things must hold together: the job has a still, its id is valid, and the file is in the
// folder. "p2" fails the first with its file present, "p3" the last with its still set.
TEST(Cached, APosterIsFoundOnlyForAJobWithAStillAndAValidId) {
  test_support::TempDir dir;
  const fs::path clips = dir.path();
  // One character over the 64 that are accepted, with its file written, so that only the length
  // can refuse it.
  const std::string longest(65, 'p');
  for (const std::string& id : {std::string("p1"), std::string("p2"), longest})
    std::ofstream(clips / (id + ".still.webp")) << "x";
  const std::string still = "https://media.zarnell.app/p.webp";
  struct Case {
    api::Job job;
    bool found;
  };
  for (const auto& [job, found] : std::vector<Case>{{{.id = "p1", .stillUrl = still}, true},
                                                    {{.id = "p2"}, false},  // no "stillUrl": never a poster
                                                    {{.id = "p3", .stillUrl = still}, false},
                                                    {{.id = longest, .stillUrl = still}, false},
                                                    {{.id = "", .stillUrl = still}, false},
                                                    {{.id = "../p1", .stillUrl = still}, false}}) {
    const auto poster = poster_cached(clips, job);
    EXPECT_EQ(poster.has_value(), found) << job.id;
    if (poster) {
      EXPECT_EQ(*poster, (clips / (job.id + ".still.webp")).string());
    }
  }
}

const std::string kSample = "https://media.zarnell.app/battles-media/ai-studio/sample/";

// The first job with the id and the sample flag decides. A job without the flag is passed over,
// but a flagged one with an unusable clip address ends the search: in "other host" and "no clip"
// the good sample behind it is not tried.
TEST(Picks, ASampleIsTheFirstSampleOfThatIdWithItsClipUnderTheSamplePrefix) {
  const api::Job plain{.id = "s1", .resultUrl = kSample + "plain.mp4"};
  const api::Job good{.id = "s1", .resultUrl = kSample + "s1.mp4", .sample = true};
  struct Case {
    std::string name;
    std::vector<api::Job> jobs;
    // Empty when the pick must fail with `not_found`.
    std::optional<std::string> url;  // of the job picked
  };
  // Varies the address alone; id and flag are right, so a refusal can only be due to the address.
  const auto sample_at = [](std::string url) { return api::Job{.id = "s1", .resultUrl = url, .sample = true}; };
  for (const auto& [name, jobs, url] : std::vector<Case>{
           {"first sample", {plain, good}, good.resultUrl},
           {"no sample flag", {plain}, std::nullopt},
           {"other host", {sample_at("https://evil.example/battles-media/ai-studio/sample/s1.mp4"), good}, std::nullopt},
           {"query", {sample_at(kSample + "s1.mp4?x=1")}, std::nullopt},
           {"dot dot", {sample_at(kSample + "../s1.mp4")}, std::nullopt},
           {"no clip", {api::Job{.id = "s1", .sample = true}, good}, std::nullopt},
       }) {
    const auto picked = pick_sample(jobs, "s1");
    if (!url) {
      EXPECT_EQ(picked.error(), not_found()) << name;
    } else {
      ASSERT_TRUE(picked) << name;
      EXPECT_EQ(picked->resultUrl, url) << name;
    }
  }
}

// "battles" and "x1" are in the list and still refused for want of the "battles-" prefix;
// "battles-8" has it but is not listed. With a duplicate id the first job wins.
TEST(Picks, ABattlesJobNeedsTheBattlesPrefix) {
  const std::vector<api::Job> jobs{{.id = "battles"}, {.id = "x1"}, {.id = "battles-7", .title = "first"},
                                   {.id = "battles-7", .title = "second"}};
  EXPECT_EQ(pick_battles(jobs, "battles-7")->title, "first");
  for (const std::string id : {"battles", "x1", "battles-8", "b"})
    EXPECT_EQ(pick_battles(jobs, id).error(), not_found()) << id;
}

// A hidden job is refused only when it is "deleted", with an error of its own; "archived" stays
// usable, and an id never listed gives `not_found`.
TEST(Picks, ListedAdminJobsAndBattlesVideos) {
  const std::map<std::string, api::Job> admin{{"a", {.id = "a", .hidden = "archived"}},
                                              {"d", {.id = "d", .hidden = "deleted"}}};
  EXPECT_EQ(admin_listed(admin, "a")->id, "a");
  EXPECT_EQ(admin_listed(admin, "d").error(), api::ApiError::local("deleted", "The owner deleted this video."));
  EXPECT_EQ(admin_listed(admin, "x").error(), not_found());

  test_support::TempDir dir;
  std::ofstream(dir.path() / "battles-1.mp4") << "x";
  // "battles-2" is listed without a file, which is a success holding no path. "battles-3" is not
  // listed, which is an error, so callers have to tell the two apart.
  const std::set<std::string> listed{"battles-1", "battles-2"};
  EXPECT_EQ(*listed_battles_cache(dir.path(), listed, "battles-1"), dir.path() / "battles-1.mp4");
  EXPECT_EQ(*listed_battles_cache(dir.path(), listed, "battles-2"), std::nullopt);
  EXPECT_EQ(listed_battles_cache(dir.path(), listed, "battles-3").error(), not_found());
}

// The time is passed in, so the test need not wait. An age of 59900 ms is 59 whole seconds and
// still served, 60000 ms is 60 and too old; a negative age, with the list read later than the time
// asked about, counts as fresh.
TEST(Samples, TheKeptListServesForFiftyNineWholeSeconds) {
  Zovuzo studio = make_studio();
  const auto read_at = std::chrono::steady_clock::now();
  EXPECT_FALSE(studio.cached_sample("s1", read_at));
  studio.samples.with([&](auto& kept) {
    kept = KeptSamples{read_at, {api::Job{.id = "s1", .resultUrl = kSample + "s1.mp4", .sample = true}}};
  });
  using std::chrono::milliseconds;
  struct Case {
    milliseconds age;
    bool found;
  };
  for (const auto& [age, found] : std::vector<Case>{{milliseconds(-5000), true},
                                                    {milliseconds(0), true},
                                                    {milliseconds(59900), true},
                                                    {milliseconds(60000), false}})
    EXPECT_EQ(studio.cached_sample("s1", read_at + age).has_value(), found) << age.count();
  // A fresh list without the id gives nothing, just as having no list does.
  EXPECT_FALSE(studio.cached_sample("s2", read_at));
  EXPECT_TRUE(studio.cached_sample("s1", read_at));  // the kept list is not consumed
}

}  // namespace
}  // namespace library
