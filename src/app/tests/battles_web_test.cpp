// The battle-deck import as the page drives it in the running studio, with a
// Secret Service of its own (the test runs under tests/with_keyring.sh of the
// token store) and a loopback web service: signed out first, then signed in,
// the preview, and battles_import called until it is done.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "json/json.hpp"
#include "web_studio.hpp"

namespace {

using namespace app_test;

// The helper rejected() turns either outcome into a plain value, so the refusal while signed out
// is returned for comparison instead of ending the script. Had that call gone through, the answer
// would hold "resolved" and the comparison would fail. The loop stops at the first step whose done
// is not null, and after five calls in any case, so an import that never finishes shows up as a
// wrong list of steps rather than a hang.
constexpr const char* kScript = R"(
const rejected = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.code ?? String(error) }));
const signedOut = await rejected(zarnell.invoke("battles_import"));
await zarnell.invoke("auth_start", { email: "a@b.c" });
const found = await zarnell.invoke("battles_found");
const steps = [];
for (let i = 0; i < 5; i++) {
  const step = await zarnell.invoke("battles_import");
  steps.push(step);
  if (step.done !== null) break;
}
const list = await zarnell.invoke("power_list");
return { signedOut, found, steps, last: list[list.length - 1] };
)";

// Deck keys name their items by the "from" of an entry in "own". The page is told of these items
// by other kinds: the clip counts as one power and one video, and the dmx_scene is reported as
// "lights".
const std::string kSetup = R"({"own":[
    {"from":"battles:user:air","kind":"clip","name":"X2 Air"},
    {"from":"battles:user:horn","kind":"sound","name":"Horn"}],
  "match":"m","notBrought":[{"name":"Lamp","kind":"dmx_scene"}],
  "deck":{"cols":2,"rows":1,"keys":[
    {"index":0,"x":0,"y":0,"target":"battles:user:air","name":""},
    {"index":1,"x":1,"y":0,"target":"battles:user:horn","name":"Horn"}]}})";

using BattlesWeb = WebStudioTest;

TEST_F(BattlesWeb, ThePageImportsTheDeckUntilItIsDone) {
  answer(fake, "/app/studio/v1/battles/setup", kSetup);
  // The service copies one item per request.
  auto imports = std::make_shared<std::atomic<int>>(0);
  // The handler runs on the server's threads while the test reads the count at the end, hence a
  // shared, atomic counter.
  fake.route("api.zarnell.app", "/app/studio/v1/battles/import",
             [imports](const httplib::Request&, httplib::Response& response) {
               // The second answer repeats the horn beside the air clip, so the studio must not
               // count it twice: copied goes 1, then 2 of 2, never 3.
               response.set_content(
                   ++*imports == 1
                       ? R"({"remaining":1,"items":[{"from":"battles:user:horn","ok":true,"id":"horn-1","kind":"sound","name":"Horn"}]})"
                       : R"({"remaining":0,"items":[{"from":"battles:user:air","ok":true,"id":"air-1","kind":"clip","name":"X2 Air"},)"
                         R"({"from":"battles:user:horn","ok":true,"id":"horn-1","kind":"sound","name":"Horn"}]})",
                   "application/json");
             });

  Studio studio("battles-web");
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();

  // The page hands numbers over as JavaScript has them: the size 1.0 comes as 1.
  const std::string power =
      R"({"id":"battles:user:air","name":"X2 Air","kind":"clip","clip":"air-1","at":[0.5,0.5],"size":1,)"
      R"("entry":"smash","from":"battles:user:air"})";
  // Both sides go through sorted(), so the order of members does not matter here.
  EXPECT_EQ(sorted(*page_answer),
            sorted(R"({"signedOut":{"rejected":"signed_out"},)"
                   R"("found":{"linked":true,"reconnect":false,"powers":1,"sounds":1,"videos":1,"layout":true,)"
                   R"("notBrought":[{"name":"Lamp","kind":"lights"}]},)"
                   R"("steps":[{"copied":1,"total":2,"failed":[],"remaining":1,"done":null},)"
                   R"({"copied":2,"total":2,"failed":[],"remaining":0,"done":{)"
                   R"("added":[{"id":"battles:user:air","name":"X2 Air"}],"layout":true,)"
                   R"("notBrought":[{"name":"Lamp","kind":"lights"}]}}],)"
                   R"("last":)" + power + "}"))
      << studio.log_text();
  // This compares the saved text as it stands, so member order and spacing count. The clip's key
  // points at the power made from it, under its old id, while the sound's key points at the
  // service's new copy, horn-1.
  EXPECT_EQ(read_all(studio.data_dir() / "battles-deck.json"),
            R"({"cols":2,"rows":1,"serial":null,"keys":[)"
            R"({"index":0,"x":0,"y":0,"target":"power:battles:user:air","name":"X2 Air"},)"
            R"({"index":1,"x":1,"y":0,"target":"sound:horn-1","name":"Horn"}]})");
  // Two steps, two requests: the call made while signed out never reached the service, and nothing
  // was asked after done.
  EXPECT_EQ(imports->load(), 2);

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
