// The sync as the studio runs it: stage_set, the refresh's signed-out and
// failure paths, stage_support_undo and stage_theme_apply.
#include <gtest/gtest.h>

#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "stage/files.hpp"
#include "stage/stage.hpp"
#include "stage/sync.hpp"
#include "stage/themes.hpp"
#include "sync_service.hpp"
#include "test_support/log_lines.hpp"
#include "token_store/testing/test_stores.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;
using Answered = std::expected<Snapshot, api::ApiError>;

// Runs the commands in a headless application against the fake service. The application is
// declared last because it is built from the other members, and SetUp builds it anew for each
// test.
class SyncCommands : public api::testing::ServiceTest {
 protected:
  void SetUp() override { build(make_api("https://api.zarnell.app")); }
  // The application goes before the fake service and the data folder it works with, which belong
  // to the fixture and are destroyed later.
  void TearDown() override { app.reset(); }

  void build(api::Api client) {
    // A test may build a second time through unreachable(). The old application is let go first,
    // so two of them never share the identifier and the data folder.
    app.reset();
    shell::Config config;
    config.identifier = "zz-stage-sync";
    auto built = shell::Builder()
                     .manage(std::make_shared<library::Zovuzo>(std::move(client), tokens))
                     .manage(Stage::open(data))
                     .build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
  }
  // An application whose web service cannot be reached.
  void unreachable() {
    // The host name stays the same and the connection is led to port 1 of the local machine
    // instead, so the fake service sees no request. Token store and data folder are the ones of
    // the first application.
    build(api::Api("https://api.zarnell.app",
                   api::http::TestNetwork{{"api.zarnell.app:443:127.0.0.1:1"}, authority.ca_file().string(), std::nullopt}));
  }

  template <typename T>
  T wait(boost::asio::awaitable<T> task) {
    // The task runs on the application's own executor while the calling thread blocks on the
    // future, so this must be called from the test's thread and not from a task on that executor.
    auto done = boost::asio::co_spawn(app->runtime().executor(), std::move(task), boost::asio::use_future);
    // A task that never ends fails the test after a minute instead of blocking the whole run. An
    // exception thrown inside the task comes out of get() below.
    if (done.wait_for(60s) != std::future_status::ready) throw std::runtime_error("task hung");
    return done.get();
  }
  Stage& stage() { return app->state<Stage>(); }
  // What the command logged.
  template <typename T>
  std::pair<T, std::string> with_log(boost::asio::awaitable<T> task) {
    // Capturing starts before the task is spawned and is read after its result is there, so the
    // lines logged in between are all in the text.
    test_support::capture_log();
    T result = wait(std::move(task));
    return {std::move(result), test_support::captured_log()};
  }

  // The fixture shares this store with the application, so a test can sign out by emptying it
  // while the application is running.
  std::shared_ptr<token_store::testing::MemoryStore> tokens = std::make_shared<token_store::testing::MemoryStore>("device-token");
  fs::path data = dir / "data";
  SettingsService remote{fake};
  std::unique_ptr<shell::App> app;
};

TEST_F(SyncCommands, StageSetSavesPushesAndAnswersTheSyncedSnapshot) {
  remote.push = {200, R"({"rev":21})"};
  const Answered answered = wait(stage_set(*app, stage(), *json::parse(R"({"monitor":{"mirror":true}})")));
  ASSERT_TRUE(answered) << answered.error().debug_text();
  EXPECT_EQ(answered->rev, 21u);
  EXPECT_TRUE(answered->synced);
  // One request in total: an accepted push brings the new revision in its own reply, and no fetch
  // follows.
  ASSERT_EQ(fake.seen().size(), 1u);
  EXPECT_EQ(fake.seen()[0].method, "PUT");
  EXPECT_NE(fake.seen()[0].body.find(R"("mirror":true)"), std::string::npos);
}

TEST_F(SyncCommands, StageSetRefusesAnInvalidPatchWithoutARequest) {
  const Answered answered = wait(stage_set(*app, stage(), *json::parse(R"({"v":"two"})")));
  ASSERT_FALSE(answered);
  // The patch would put a text where the version number belongs, so the command refuses it before
  // anything is sent.
  EXPECT_EQ(answered.error(), local(kNotValid));
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(SyncCommands, StageSetShowsAConflictInTheSnapshot) {
  remote.push = refusal(409);
  // The service holds no document here, yet its revision 8 is taken over. The conflict is a flag
  // in a successful answer, not an error of the command.
  remote.fetch = {200, R"({"settings":null,"rev":8})"};
  const Answered answered = wait(stage_set(*app, stage(), *json::parse(R"({"monitor":{"mirror":true}})")));
  ASSERT_TRUE(answered);
  EXPECT_TRUE(answered->conflict);
  EXPECT_EQ(answered->rev, 8u);
}

TEST_F(SyncCommands, SignedOutSendsNothingAndStillAnswers) {
  tokens->put(std::nullopt);
  const auto [snapshot, err] = with_log(refresh(*app));
  EXPECT_TRUE(fake.seen().empty());
  // Being signed out is not logged as a failed sync. The snapshot still has revision 0, as in a
  // fresh data folder.
  EXPECT_EQ(err, "");
  EXPECT_EQ(snapshot.rev, 0u);
}

TEST_F(SyncCommands, AFailedSyncIsOneLineOnStandardErrorAndKeepsTheChange) {
  unreachable();
  const auto [answered, err] = with_log(stage_set(*app, stage(), *json::parse(R"({"monitor":{"mirror":true}})")));
  EXPECT_EQ(err, "stage sync failed: network\n");
  // The command succeeds although the sync failed: the change is in the answered settings, and the
  // cleared synced flag tells that the service does not have it yet.
  ASSERT_TRUE(answered);
  EXPECT_FALSE(answered->synced);
  EXPECT_EQ(json::to_text(*answered->settings.if_object()->find("monitor")->if_object()->find("mirror")), "true");
}

TEST_F(SyncCommands, SupportUndoSignedOutFailsWithoutARequest) {
  tokens->put(std::nullopt);
  const Answered answered = wait(stage_support_undo(*app));
  ASSERT_FALSE(answered);
  // Without a token refresh still answers a snapshot, but the undo answers an error.
  EXPECT_EQ(answered.error().code, "signed_out");
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(SyncCommands, SupportUndoReportsTheServicesErrorAndSyncsAfterSuccess) {
  fake.route(kApiHost, kUndoPath, [](const httplib::Request&, httplib::Response& response) {
    response.status = 503;
    response.set_content(R"({"code":"busy","error":"Try later."})", "application/json");
  });
  const Answered failed = wait(stage_support_undo(*app));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().status, 503);
  EXPECT_EQ(failed.error().code, "busy");
  EXPECT_EQ(failed.error().message, "Try later.");
  EXPECT_EQ(fake.seen().size(), 1u);  // no sync after a failed undo

  // Routing the same path again replaces the handler that answered 503.
  fake.route(kApiHost, kUndoPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content("{}", "application/json");
  });
  remote.fetch = {200, R"({"settings":null,"rev":5,"support":null})"};
  const Answered undone = wait(stage_support_undo(*app));
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->rev, 5u);
  const auto seen = fake.seen();
  // The list keeps growing over both undos: index 0 is the failed POST, 1 the accepted one, 2 the
  // sync after it. That sync is a GET because no local change is pending.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, "{}");
  EXPECT_EQ(seen[2].method, "GET");
}

TEST_F(SyncCommands, ThemeApplyRestylesTheMonitorLayoutEvenWhenTheSyncFails) {
  unreachable();
  const auto [answered, err] = with_log(stage_theme_apply(*app, stage(), "monitor", "neon"));
  ASSERT_TRUE(answered) << answered.error().debug_text();
  EXPECT_EQ(err, "stage sync failed: network\n");
  const json::Value& monitor = *answered->settings.if_object()->find("monitor");
  EXPECT_EQ(*monitor.if_object()->find("layout")->if_object()->find("theme"), json::Value("neon"));
  // Applying the theme to the monitor also changes the battle style, though the call names just
  // the path and the theme.
  EXPECT_EQ(*monitor.if_object()->find("battleStyle"), json::Value("flat"));
  // The answer must match what the stage has stored, so the theme is kept and not merely shown.
  EXPECT_EQ(json::to_text(stage().stored_settings()), json::to_text(answered->settings));
}

TEST_F(SyncCommands, ThemeApplyRefusesAnUnknownDesignAndChangesNothing) {
  const std::string before = json::to_text(stage().stored_settings());
  // Path and theme are matched with their case: "Monitor" and "Neon" fail as surely as the unknown
  // path "rim", and all three give the same error.
  for (const auto& [path, id] : {std::pair{"Monitor", "neon"}, std::pair{"monitor", "Neon"}, std::pair{"rim", "neon"}}) {
    const Answered answered = wait(stage_theme_apply(*app, stage(), path, id));
    ASSERT_FALSE(answered);
    EXPECT_EQ(answered.error(), local(kUnknownDesign));
  }
  EXPECT_EQ(json::to_text(stage().stored_settings()), before);
  EXPECT_TRUE(fake.seen().empty());
}

}  // namespace
}  // namespace stage
