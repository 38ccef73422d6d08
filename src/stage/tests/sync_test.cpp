// The exchange with the web service's copy of the stage settings: every
// outcome of the push and the fetch, changes made while a push is in flight,
// and one sync at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "base/files.hpp"
#include "json/parse.hpp"
#include "json/path.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "parsed.hpp"
#include "stage/stage.hpp"
#include "sync_service.hpp"

namespace stage {
namespace {

using namespace testing;
using Done = std::expected<void, api::ApiError>;

using stage_test::parse;

// The default document with another nickname: a valid document that differs
// from the local one.
std::string service_document(std::string_view nickname) {
  json::Value document = default_settings();
  document.if_object()->find("monitor")->if_object()->find("nickname")->if_object()->set("text", json::Value(nickname));
  // Returned as text because the tests splice it into the fake reply and also compare it with the
  // written form of the snapshot.
  return json::to_text(document);
}

// Drives a stage directly, without an application around it. The tests compare two views of it:
// the snapshot, which the stage answers, and the record, which is read back from disk.
class Sync : public api::testing::ServiceTest {
 protected:
  Done sync() { return tasks.run(stage->sync(service, "device-token")); }
  // Returns at once with the sync under way, so the test can act while a push is held. sync()
  // above waits for the outcome instead.
  std::future<Done> start_sync() {
    return boost::asio::co_spawn(tasks.context(), stage->sync(service, "device-token"), boost::asio::use_future);
  }
  void change(std::string_view patch) { ASSERT_TRUE(stage->change(parse(patch))); }
  // Reads the file anew at each call and dereferences the result without a check, so a test must
  // have made a change or a successful sync before, which writes the record.
  Cache record() const { return *json::read<Cache>(*base::read_file(dir / "data" / "stage.json")); }
  std::vector<api::testing::Seen> pushes() const {
    std::vector<api::testing::Seen> found;
    for (const auto& seen : fake.seen())
      if (seen.method == "PUT") found.push_back(seen);
    return found;
  }
  // Polls the fake service until the pushes have arrived there, and gives up after 20 seconds. A
  // test that changes settings during a push needs this, since a change made earlier could still
  // become part of that push.
  void wait_for_pushes(std::size_t count) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pushes().size() < count && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(pushes().size(), count);
  }
  // A pending change pushed, and another nickname saved while the push is in flight.
  void sync_with_a_late_change() {
  change(R"({"monitor":{"mirror":true}})");
  // The hold must be set before the sync starts, or the push could be answered before the late
  // change is saved. Letting go sets a promise, which works once, so a test can call this helper
  // one time. Pushes after that pass without waiting.
  remote.hold_pushes();
  auto syncing = start_sync();
  wait_for_pushes(1);
  change(R"({"monitor":{"nickname":{"text":"Late"}}})");
  remote.let_go();
  ASSERT_TRUE(syncing.get());
  }
  static const json::Value* nickname_text(const json::Value& settings) {
    return json::find(settings, {"monitor", "nickname", "text"});
  }

  SettingsService remote{fake};
  std::shared_ptr<Stage> stage = Stage::open(dir / "data");
};

TEST_F(Sync, AnAcceptedPushSendsTheWholeDocumentAndTakesTheNewRevision) {
  change(R"({"monitor":{"mirror":true}})");
  remote.push = {200, R"({"rev":12})"};
  ASSERT_TRUE(sync());

  ASSERT_EQ(pushes().size(), 1u);
  const json::Value body = parse(pushes()[0].body);
  json::Object expected;
  expected.set("settings", stage->stored_settings());
  // A stage that has never synced is at revision 0, and the push names it as the base of its
  // change.
  expected.set("baseRev", json::Value(std::uint64_t{0}));
  expected.set("from", json::Value("desktop"));
  // The body was parsed and is written again, so its spacing does not count, but the order of the
  // three keys and the kinds of numbers do.
  EXPECT_EQ(json::to_text(body), json::to_text(json::Value(std::move(expected))));
  EXPECT_EQ(pushes()[0].headers.find("Authorization")->second, "Bearer device-token");

  const Snapshot snapshot = stage->snapshot();
  EXPECT_EQ(snapshot.rev, 12u);
  EXPECT_TRUE(snapshot.synced);
  EXPECT_FALSE(snapshot.conflict || snapshot.refused || snapshot.support);
  EXPECT_EQ(record().rev, 12u);
  // The accepted patch is gone from the file too, so the next sync has nothing to push.
  EXPECT_FALSE(record().pending);
}

// A push the service answers with 409, 400 or 413 takes the service's valid copy.
TEST_F(Sync, ARefusedPushTakesTheServicesDocument) {
  struct Case {
    int status;
    bool conflict, refused;
  };
  // The passes share one stage, so each starts from the document and flags the last one left. The
  // 400 after the 409 therefore also shows that an earlier conflict is cleared when a refusal
  // takes its place.
  for (const Case c : {Case{409, true, false}, Case{400, false, true}, Case{413, false, true}}) {
    SCOPED_TRACE(c.status);
    change(R"({"monitor":{"mirror":true}})");
    remote.push = refusal(c.status);
    remote.fetch = {200, R"({"settings":)" + service_document("Support") + R"(,"rev":30})"};
    ASSERT_TRUE(sync());
    const Snapshot snapshot = stage->snapshot();
    // The service's document replaces the local one whole: the change to "mirror" that was refused
    // is not merged back over it.
    EXPECT_EQ(json::to_text(snapshot.settings), service_document("Support"));
    EXPECT_EQ(snapshot.rev, 30u);
    EXPECT_EQ(snapshot.conflict, c.conflict);
    EXPECT_EQ(snapshot.refused, c.refused);
    EXPECT_TRUE(snapshot.synced);
    // The record on disk says the same as the snapshot, with neither a pending patch nor a support
    // revision left in it.
    EXPECT_EQ(record(), (Cache{parse(service_document("Support")), 30, std::nullopt, c.conflict, c.refused, std::nullopt}));
  }
}

TEST_F(Sync, NothingPendingKeepsTheLocalDocumentWhenTheServiceHasNoneOrABadOne) {
  const std::string local = json::to_text(stage->stored_settings());
  json::Value version_two = default_settings();
  // A version of 2 breaks the validity rules, so this document is not taken. Its revision is taken
  // all the same, just as with a null document.
  version_two.if_object()->set("v", json::Value(2));
  for (const std::string& settings : {std::string("null"), json::to_text(version_two)}) {
    SCOPED_TRACE(settings);
    remote.fetch = {200, R"({"settings":)" + settings + R"(,"rev":4})"};
    ASSERT_TRUE(sync());
    EXPECT_TRUE(pushes().empty());
    EXPECT_EQ(json::to_text(stage->stored_settings()), local);
    EXPECT_EQ(stage->snapshot().rev, 4u);
    EXPECT_TRUE(stage->snapshot().synced);
    EXPECT_EQ(record().rev, 4u);  // written
  }
}

TEST_F(Sync, TheSupportMarkCountsOnlyAtTheServicesRevision) {
  // The service's mark names revision 7. It counts while the service is at 7 and no longer at 8,
  // and the second pass also shows that the mark stored by the first is dropped.
  for (const auto& [rev, expected] : {std::pair{7, std::optional<std::uint64_t>(7)}, std::pair{8, std::optional<std::uint64_t>()}}) {
    remote.fetch = {200, R"({"settings":null,"rev":)" + std::to_string(rev) + R"(,"support":{"rev":7}})"};
    ASSERT_TRUE(sync());
    EXPECT_EQ(record().support_rev, expected);
    EXPECT_EQ(stage->snapshot().support, expected.has_value());
  }
}

// Failures leave the record as it was, still pending.
TEST_F(Sync, AFailedExchangeChangesNothing) {
  struct Case {
    const char* name;
    Answer push;
    Answer fetch;
    const char* code;
  };
  // The first three cases fail at the push: a reply without a revision, or a 500, is an error and
  // does not lead to taking the service's copy. The last two get past the push with a 409 and fail
  // at the fetch that follows.
  const Case cases[] = {
      {"push answered null", {200, "null"}, {}, "bad_response"},
      {"push answered without a rev", {200, R"({"revision":3})"}, {}, "bad_response"},
      {"push server error", refusal(500, "server"), {}, "server"},
      {"fetch after 409 fails", refusal(409), refusal(503, "busy"), "busy"},
      {"fetch answered a text", refusal(409), {200, "\"nope\""}, "bad_response"},
  };
  // One change is enough for all the cases, because a failed sync leaves it pending and the next
  // case pushes it again.
  change(R"({"monitor":{"mirror":true}})");
  const Cache before = record();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remote.push = c.push;
    remote.fetch = c.fetch;
    const Done done = sync();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().code, c.code);
    // After the 409 cases this also means that the conflict is not recorded until the service's
    // document has been fetched.
    EXPECT_EQ(record(), before);
    EXPECT_FALSE(stage->snapshot().synced);
  }
}

TEST_F(Sync, AnUnreachableServiceChangesNothing) {
  change(R"({"monitor":{"mirror":true}})");
  const Cache before = record();
  const api::Api nowhere("https://api.zarnell.app",
                         api::http::TestNetwork{{"api.zarnell.app:443:127.0.0.1:1"}, authority.ca_file().string(), std::nullopt});
  // The client is passed with the call, so the same stage can be pointed at an unreachable service
  // for one sync.
  const Done done = tasks.run(stage->sync(nowhere, "device-token"));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().code, "network");
  EXPECT_EQ(record(), before);
  EXPECT_FALSE(stage->snapshot().synced);
}

TEST_F(Sync, AChangeDuringAnAcceptedPushStaysPendingAndInTheDocument) {
  remote.push = {200, R"({"rev":3})"};
  // A failed assertion inside the helper returns from the helper alone. This wrapper ends the test
  // as well, so the checks below do not run on a half-finished exchange.
  ASSERT_NO_FATAL_FAILURE(sync_with_a_late_change());

  const Cache stored = record();
  EXPECT_EQ(stored.rev, 3u);
  ASSERT_TRUE(stored.pending);
  // The part that was already accepted stays in the patch beside the late one, so the next push
  // covers both. The stage keeps the pending patch whole when it changed during the push.
  EXPECT_EQ(json::to_text(*stored.pending), R"({"monitor":{"mirror":true,"nickname":{"text":"Late"}}})");
  EXPECT_EQ(*nickname_text(stored.settings), json::Value("Late"));
  EXPECT_FALSE(stage->snapshot().synced);
  // The next sync pushes again over the new revision.
  ASSERT_TRUE(sync());
  EXPECT_EQ(*parse(pushes().back().body).if_object()->find("baseRev")->if_unsigned(), std::uint64_t{3});
}

TEST_F(Sync, AChangeDuringARefusedPushIsDropped) {
  remote.push = refusal(413, "too_large");
  remote.fetch = {200, R"({"settings":)" + service_document("Support") + R"(,"rev":6})"};
  ASSERT_NO_FATAL_FAILURE(sync_with_a_late_change());

  // Here the late change is lost as well: the nickname is the service's "Support" and not "Late",
  // and nothing is pending.
  EXPECT_EQ(record(), (Cache{parse(service_document("Support")), 6, std::nullopt, false, true, std::nullopt}));
  EXPECT_TRUE(stage->snapshot().refused);
}

TEST_F(Sync, TwoSyncsRunOneAfterTheOther) {
  change(R"({"monitor":{"mirror":true}})");
  remote.hold_pushes();
  auto first = start_sync();
  wait_for_pushes(1);
  auto second = start_sync();
  // The second waits for the first: while the push is held no fetch comes.
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // The single request is the held push, so the second sync has sent nothing of its own yet.
  EXPECT_EQ(fake.seen().size(), 1u);
  remote.let_go();
  ASSERT_TRUE(first.get());
  ASSERT_TRUE(second.get());
  const auto seen = fake.seen();
  // The second sync looks at what is pending when its turn comes. Had it decided at its start, it
  // would have pushed the same change again.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].method, "GET");  // nothing pending after the first
}

}  // namespace
}  // namespace stage
