// Trigger items as the main window's page meets them in the running studio:
// the live keys are listed from the start, the page publishes and fires its
// own items, a bad item is refused with the reader's or the registry's
// message, and firing the beat-effects key flips them with its events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "json/equal.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

// The main window publishes the saved powers as items of its own when it
// starts; the script waits for them so that their change is not heard as the
// script's, and leaves them out of what it added.
constexpr const char* kScript = R"(
for (;;) {
  const listed = await zarnell.invoke("trigger_list");
  if (listed.some((item) => item.id.startsWith("power:"))) break;
  await new Promise((resolve) => setTimeout(resolve, 50));
}
const heard = [];
for (const name of ["trigger://changed", "trigger://fire", "trigger://fired", "live://beat_fx"])
  await zarnell.listen(name, ({ payload }) => heard.push([name, payload]));
const refused = async (args) => {
  try { return await zarnell.invoke("trigger_publish", args); } catch (failure) { return { failure }; }
};
const ids = (list) => list.map((item) => item.id);
const start = await zarnell.invoke("trigger_list");
const item = { id: "hello", label: "Hello", icon: "", group: "page", aliases: ["hi"], run: { kind: "event" } };
const noKind = await refused({ owner: "page", items: [{ ...item, run: { url: "u" } }] });
const longLabel = await refused({ owner: "page", items: [{ ...item, label: "seventeen letters" }] });
const takenId = await refused({ owner: "page", items: [{ ...item, id: "live:beat" }] });
const published = await zarnell.invoke("trigger_publish", { owner: "page", items: [item] });
const again = await zarnell.invoke("trigger_publish", { owner: "page", items: [item] });
const after = await zarnell.invoke("trigger_list");
const beatOn = await zarnell.invoke("trigger_fire", { id: "live:beat" });
const beatOff = await zarnell.invoke("trigger_fire", { id: "live:beat" });
const alias = await zarnell.invoke("trigger_fire", { id: "hi" });
const unknown = await zarnell.invoke("trigger_fire", { id: "nothing" });
await new Promise((resolve) => {
  const look = setInterval(() => { if (heard.length >= 8) { clearInterval(look); resolve(); } }, 50);
});
return {
  live: start.filter((i) => !i.id.startsWith("power:")).every((i) => i.group === "live" && i.run.kind === "live"),
  first: ids(start).slice(0, 3), noKind, longLabel, takenId, published, again,
  added: ids(after).filter((id) => !id.startsWith("live:") && !id.startsWith("power:")), last: after[after.length - 1],
  fired: [beatOn, beatOff, alias, unknown], heard,
};
)";

TEST(Triggers, ThePagePublishesListsAndFires) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("triggers");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto answered = studio.run_page_script(kScript);
  ASSERT_TRUE(answered) << studio.log_text();
  const auto got = json::parse(*answered);
  ASSERT_TRUE(got) << *answered;
  const auto expected = json::parse(
      R"({"live":true,"first":["live:follow","live:green","live:beat"],)"
      R"("noKind":{"failure":"invalid args `items` for command `trigger_publish`: missing field `kind`"},)"
      R"("longLabel":{"failure":"item \"hello\": label must be 1 to 16 characters"},)"
      R"("takenId":{"failure":"item \"live:beat\" belongs to another publisher"},)"
      R"("published":null,"again":null,"added":["hello"],)"
      R"("last":{"id":"hello","label":"Hello","icon":"","group":"page","aliases":["hi"],"run":{"kind":"event"}},)"
      R"("fired":[true,true,true,false],)"
      R"("heard":[["trigger://changed",null],)"
      R"(["live://beat_fx",{"beat_fx.on":true}],["trigger://fired",{"id":"live:beat","ok":true}],)"
      R"(["live://beat_fx",{"beat_fx.on":false}],["trigger://fired",{"id":"live:beat","ok":true}],)"
      R"(["trigger://fire",{"id":"hello"}],["trigger://fired",{"id":"hi","ok":true}],)"
      R"(["trigger://fired",{"id":"nothing","ok":false}]]})");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(json::equal_documents(*got, *expected)) << *answered;

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
