// Stage settings following the account, as the streamer meets them in the
// running studio with a Secret Service of its own (the test runs under
// tests/with_keyring.sh of the token store) and a loopback web service: a
// saved change is announced and pushed, a conflict shows in the snapshot, a
// theme restyles the monitor layout and syncs, every stage command answers,
// and saving the powers syncs the stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "studio_process.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
const events = [];
await zarnell.listen("stage://settings", ({ payload }) => events.push(payload));
const rejected = (promise) => promise.then(() => "answered", (error) => error.code ?? String(error));
await zarnell.invoke("auth_start", { email: "a@b.c" });
const saved = await zarnell.invoke("stage_set", { patch: { monitor: { mirror: true } } });
const conflict = await zarnell.invoke("stage_set", { patch: { monitor: { mirror: false } } });
const themed = await zarnell.invoke("stage_theme_apply", { path: "monitor", id: "gold" });
const [synced, again] = await Promise.all([zarnell.invoke("stage_sync"), zarnell.invoke("stage_sync")]);
const preview = await zarnell.invoke("stage_theme_preview", { id: "gold", w: 101, h: 57 });
return {
  saved: { rev: saved.rev, synced: saved.synced, mirror: saved.settings.monitor.mirror },
  conflict: { conflict: conflict.conflict, rev: conflict.rev },
  themed: { theme: themed.settings.monitor.layout.theme, battleStyle: themed.settings.monitor.battleStyle,
            synced: themed.synced },
  // Each answer is the state once its sync ended: the later one's is the fetch's.
  synced: Math.max(synced.rev, again.rev),
  themedEvent: events.some((e) => e.settings.monitor.layout.theme === "gold"),
  previewBytes: preview.byteLength,
  style: (await zarnell.invoke("stage_theme_style", { id: "gold", tint: "#00ff00" })).id,
  badPreview: await rejected(zarnell.invoke("stage_theme_preview", { id: "gold", w: "wide", h: 50 })),
  undo: await rejected(zarnell.invoke("stage_support_undo")),
  state: (await zarnell.invoke("stage_state")).rev,
  track: await zarnell.invoke("now_playing_get"),
  display: await rejected(zarnell.invoke("stage_display", { name: "" })),
  preview: await zarnell.invoke("stage_preview", {}),
  battle: await rejected(zarnell.invoke("stage_battle", { battle: { active: false, battleId: "b", endsAtMs: 0, teams: [] }, test: true })),
  output: await rejected(zarnell.invoke("stage_output", { action: "pause" })),
  catalog: await rejected(zarnell.invoke("stage_catalog")),
  powers: (await zarnell.invoke("power_save", { powers: [{ id: "horn", name: "Horn", kind: "clip", clip: "c", ms: 4000,
    at: [0.5, 0.5], size: 0.6, entry: "none" }] })).map((power) => power.id),
};
)";

using api::testing::FakeService;

TEST(StageSyncWeb, SettingsFollowTheAccountFromThePage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!std::getenv("ZZ_PRIVATE_KEYRING") || !bus) GTEST_SKIP() << "runs under the token store's tests/with_keyring.sh";
  test_support::TempDir dir;
  api::testing::TlsAuthority authority(dir.path(), "stage-sync-web");
  FakeService fake(authority);
  const std::string api = "api.zarnell.app";
  fake.route(api, "/app/znq/v1/device", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"deviceToken":"tok"})", "application/json");
  });
  fake.route(api, "/app/znq/v1/auth/email/start", [](const httplib::Request&, httplib::Response&) {});
  fake.route(api, "/app/studio/v1/stage/support/undo", [](const httplib::Request&, httplib::Response& response) {
    response.status = 503;
    response.set_content(R"({"code":"busy","error":"Later."})", "application/json");
  });
  // The first push is taken, the second conflicts with a change made elsewhere,
  // the third (the theme's) finds the service down, the rest are taken.
  std::mutex mutex;
  int pushes = 0;
  bool powers_pushed = false;
  std::string exchanges;  // "PUT GET ...", in the order the service took them
  fake.route(api, "/app/studio/v1/stage/settings", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    exchanges += (exchanges.empty() ? "" : " ") + request.method;
    if (request.method == "PUT" && request.body.find("horn") != std::string::npos) powers_pushed = true;
    if (request.method == "PUT" && (++pushes == 2 || pushes == 3)) {
      response.status = pushes == 2 ? 409 : 503;
      response.set_content(pushes == 2 ? R"({"code":"conflict","error":"Changed elsewhere."})" : R"({"code":"down"})",
                           "application/json");
      return;
    }
    if (request.method == "PUT") response.set_content(R"({"rev":)" + std::to_string(10 * pushes) + "}", "application/json");
    else response.set_content(R"({"settings":null,"rev":)" + std::to_string(10 * pushes + 5) + "}", "application/json");
  });
  std::string connect_to;
  for (const auto& entry : fake.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;

  Studio studio("stage-sync-web");
  std::vector<std::string> env = studio.page_driver_env();
  env.insert(env.end(), {std::string("DBUS_SESSION_BUS_ADDRESS=") + bus, "ZZ_TEST_CONNECT_TO=" + connect_to,
                         "ZZ_TEST_CA_FILE=" + authority.ca_file().string()});
  studio.start(env);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto answer = studio.run_page_script(kScript);
  EXPECT_TRUE(studio.terminate());
  ASSERT_TRUE(answer) << studio.log_text();

  const auto result = json::parse(*answer, json::kSortedTree);
  ASSERT_TRUE(result) << *answer;
  EXPECT_EQ(json::to_text(*result),
            R"({"badPreview":"invalid args `w` for command `stage_theme_preview`: invalid type: string \"wide\", expected u32",)"
            R"("battle":"answered","catalog":"answered","conflict":{"conflict":true,"rev":25},)"
            R"("display":"stage_failed","output":"stage_failed","powers":["horn"],"preview":null,"previewBytes":23028,)"
            R"("saved":{"mirror":true,"rev":10,"synced":true},"state":45,"style":"gold#00ff00","synced":45,)"
            R"("themed":{"battleStyle":"flat","synced":false,"theme":"gold"},"themedEvent":true,"track":null,"undo":"busy"})")
      << studio.log_text();
  std::lock_guard lock(mutex);
  // The two syncs started together ran one after the other: the first pushed the theme's change (rev 40),
  // the second found nothing left to push and fetched (rev 45).
  EXPECT_EQ(exchanges, "PUT PUT GET PUT PUT GET PUT")
      << "the mirror's push, the conflict's and its fetch, the theme's, the two syncs', the powers'";
  EXPECT_TRUE(powers_pushed) << "the saved powers reached the account's copy";
}

}  // namespace
