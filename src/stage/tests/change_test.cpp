// Changing the stored document, the accessors over it, the change counter and
// the reset at sign-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "json/path.hpp"
#include "stage/files.hpp"
#include "stage_fixture.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using ChangeTest = StageTest;

TEST_F(ChangeTest, RefusedPatchesChangeNothing) {
  const auto stage = open();
  // A patch is refused as a whole: for a display other than null, for not being an object, for
  // another version, or for a value the document does not allow.
  const char* refused[] = {
      R"({"monitor":{"display":"2"}})",  // the display is chosen elsewhere
      R"([{"monitor":{"mirror":true}}])",
      R"({"v":2})",
      R"({"monitor":{"nickname":{"style":"round"}}})",
  };
  for (const char* patch : refused) {
    const auto changed = stage->change(parse(patch));
    ASSERT_FALSE(changed) << patch;
    EXPECT_EQ(changed.error(), local(kNotValid));
    EXPECT_EQ(changed.error().code, "stage_failed");
    // The status is 0 because the error arose locally and not from an HTTP answer.
    EXPECT_EQ(changed.error().status, 0);
  }
  EXPECT_FALSE(stored());
  // With a zero time-out wait_change returns at once, so the tests use it to read the counter. It
  // is still 0: a refused patch must not wake those who wait for a change.
  EXPECT_EQ(stage->wait_change(0, 0ms), 0u);
  EXPECT_TRUE(stage->snapshot().synced);
}

TEST_F(ChangeTest, ANullDisplayIsAccepted) {
  const auto stage = open();
  // Null is the one display value tried here that passes; the text "2" is refused in the test
  // above.
  EXPECT_TRUE(stage->change(parse(R"({"monitor":{"display":null}})")));
}

TEST_F(ChangeTest, PendingAccumulatesAndTheFileFollows) {
  const auto stage = open();
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"mirror":true}})")));
  // The second patch is merged into the pending one, not put in its place: both keys must end up
  // under one "monitor" object, or the first change would be lost before it is synced.
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"battle":false}})")));
  const Snapshot snapshot = stage->snapshot();
  EXPECT_FALSE(snapshot.synced);
  EXPECT_EQ(*json::find(snapshot.settings, {"monitor", "mirror"}), json::Value(true));
  EXPECT_EQ(*json::find(snapshot.settings, {"monitor", "battle"}), json::Value(false));
  // Compared as exact text, so the order of the keys and the fields written out with their
  // defaults count too.
  EXPECT_EQ(stored(), R"({"settings":)" + json::to_text(snapshot.settings) +
                          R"(,"rev":0,"pending":{"monitor":{"mirror":true,"battle":false}},"conflict":false,)"
                          R"("refused":false,"support_rev":null})");
  // The reopened stage reads what was saved.
  EXPECT_EQ(open()->snapshot().settings, snapshot.settings);
  // One step for each accepted change. The stage opened in between is a separate object and leaves
  // this counter alone.
  EXPECT_EQ(stage->wait_change(0, 0ms), 2u);
}

TEST_F(ChangeTest, AChangeClearsTheSyncVerdicts) {
  // Nothing is pending and both revisions are 7, so the support flag starts out set; the change
  // has to clear it together with the other two.
  write("stage.json", record(R"(,"rev":7,"conflict":true,"refused":true,"support_rev":7)"));
  const auto stage = open();
  EXPECT_TRUE(stage->snapshot().support);
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"mirror":true}})")));
  const Snapshot snapshot = stage->snapshot();
  EXPECT_FALSE(snapshot.conflict);
  EXPECT_FALSE(snapshot.refused);
  EXPECT_FALSE(snapshot.support);
  // The revision is no verdict and stays, as the pending patch still builds on it.
  EXPECT_EQ(snapshot.rev, 7u);
}

TEST_F(ChangeTest, OnlyAFullScreenPatchClearsWindowed) {
  const auto stage = open();
  stage->set_windowed(true);
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"mirror":true}})")));
  EXPECT_TRUE(stage->snapshot().windowed);
  // The presence of the key decides, not its value: even false clears the flag.
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"fullscreen":false}})")));
  EXPECT_FALSE(stage->snapshot().windowed);
}

TEST_F(ChangeTest, AChangeClearsThePreview) {
  const auto stage = open();
  stage->set_preview(parse(R"({"monitor":{"mirror":true}})"));
  // shown() lays the preview over the stored settings; snapshot() gives the stored settings alone.
  EXPECT_EQ(*json::find(stage->shown(), {"monitor", "mirror"}), json::Value(true));
  EXPECT_EQ(*json::find(stage->snapshot().settings, {"monitor", "mirror"}), json::Value(false));  // never the preview
  // The patch touches another key than the preview, and the preview still goes as a whole.
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"battle":false}})")));
  EXPECT_EQ(stage->shown(), stage->snapshot().settings);
}

TEST_F(ChangeTest, AFailedWriteLeavesEverythingAsItWas) {
  // Permission bits do not stop every user (root), so the data folder is
  // taken away and a file put in its place: no write can succeed.
  const auto stage = open();
  const Snapshot before = stage->snapshot();
  stage->set_preview(parse(R"({"monitor":{"mirror":true}})"));
  fs::remove_all(dir.path());
  // The temporary stream is closed at the end of this statement, so the file is in place before
  // the change tries to write.
  std::ofstream(dir.path()) << "not a folder";
  const auto changed = stage->change(parse(R"({"monitor":{"battle":false}})"));
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().code, "stage_failed");
  EXPECT_FALSE(changed.error().message.empty());
  // The code is the same as for a refused patch, so the message is what tells a failed write from
  // a bad patch.
  EXPECT_NE(changed.error().message, kNotValid);
  EXPECT_EQ(stage->snapshot().settings, before.settings);
  EXPECT_TRUE(stage->snapshot().synced);
  // Even the preview survives. Clearing it, the settings and the counter must therefore wait until
  // the write has succeeded.
  EXPECT_EQ(*json::find(stage->shown(), {"monitor", "mirror"}), json::Value(true));
  EXPECT_EQ(stage->wait_change(0, 0ms), 0u);
  fs::remove(dir.path());
}

TEST_F(ChangeTest, PowersAndOfferedIds) {
  struct Case {
    const char* settings_patch;
    std::optional<std::vector<std::string>> offered;
  };
  // Entries that are not texts are skipped: 1 and null go, "a" and "b" stay in order. A value that
  // is no list counts as no offer at all, which is not the same as an empty one.
  const Case cases[] = {
      {R"({"powersOffered":[1,"a",null,"b"]})", std::vector<std::string>{"a", "b"}},
      {R"({"powersOffered":"a"})", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto stage = open();
    ASSERT_TRUE(stage->change(parse(c.settings_patch)));
    EXPECT_EQ(stage->powers_offered(), c.offered) << c.settings_patch;
    // Each case must start from the default document, or the offer of the case before would still
    // be stored.
    fs::remove(path("stage.json"));
  }
  const auto stage = open();
  EXPECT_FALSE(stage->powers());
  // One call stores two things: the powers themselves and the ids on offer, each read back by its
  // own accessor.
  ASSERT_TRUE(stage->set_powers_offered(json::Array{json::Value("p")}, {"s1", "s2"}));
  EXPECT_EQ(stage->powers(), json::Array{json::Value("p")});
  EXPECT_EQ(stage->powers_offered(), (std::vector<std::string>{"s1", "s2"}));
  // An empty list is a stored value. It must read back as empty and not as absent, the state
  // checked before the first set.
  ASSERT_TRUE(stage->set_powers(json::Array{}));
  EXPECT_EQ(stage->powers(), json::Array{});
}

TEST_F(ChangeTest, TouchFollowsTheHandsRule) {
  const auto stage = open();
  ASSERT_TRUE(stage->change(parse(R"({"stageRules":[{"id":"wave","on":true,"when":{"kind":"hands"},"power":{"id":"p"}}]})")));
  EXPECT_TRUE(stagerules::hands(*stage->hands()));
  EXPECT_EQ(stage->stage_rules().size(), 1u);
  // The same rule, now off, no longer asks for hands, but it still counts as a rule: the list has
  // one entry, not zero.
  ASSERT_TRUE(stage->change(parse(R"({"stageRules":[{"id":"wave","on":false,"when":{"kind":"hands"},"power":{"id":"p"}},7]})")));
  EXPECT_FALSE(stagerules::hands(*stage->hands()));
  EXPECT_EQ(stage->stage_rules().size(), 1u);  // the entry that is not a rule is skipped
}

TEST_F(ChangeTest, WaitChange) {
  const auto stage = open();
  // With a time-out and no change it gives the same value back.
  EXPECT_EQ(stage->wait_change(0, 10ms), 0u);
  stage->touch();
  EXPECT_EQ(stage->wait_change(0), 1u);  // already moved: returns at once
  std::atomic<std::uint64_t> seen{0};
  // Either order of the two threads gives 2. If touch() runs first, the counter has already left 1
  // and the wait returns at once; otherwise touch() wakes it. A lost wake-up would make join()
  // hang.
  std::thread waiter([&] { seen = stage->wait_change(1); });
  stage->touch();
  waiter.join();
  EXPECT_EQ(seen.load(), 2u);
}

TEST_F(ChangeTest, ResetStoresTheDefault) {
  // The file starts with a revision and a pending patch, so the reset has something to clear in
  // each of them.
  write("stage.json", record(R"(,"rev":9,"pending":{"v":1})"));
  const auto stage = open();
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"mirror":true}})")));
  stage->set_preview(parse(R"({"monitor":{"battle":false}})"));
  stage->set_now_playing(stage_overlay::model::NowPlaying{"t", "a"});
  const std::uint64_t before = stage->wait_change(0, 0ms);
  stage->reset();
  const Snapshot snapshot = stage->snapshot();
  EXPECT_EQ(snapshot.settings, default_settings());
  EXPECT_EQ(snapshot.rev, 0u);
  EXPECT_TRUE(snapshot.synced);
  EXPECT_EQ(stage->shown(), default_settings());
  EXPECT_FALSE(stage->now_playing());
  // Just greater, not one more: a reset may move the counter by several steps.
  EXPECT_GT(stage->wait_change(before, 0ms), before);
  // The default record is written out, not the file removed, so the next opening finds a record at
  // revision 0 with nothing pending.
  EXPECT_EQ(stored(), record(R"(,"rev":0,"pending":null,"conflict":false,"refused":false,"support_rev":null)"));
}

}  // namespace
}  // namespace stage
