// The Stream Deck as the main window's page meets it on a computer without
// a keypad: the status says "none", the page's videos and layout are taken,
// a layout over the limits is refused with its message, and the studio
// still ends cleanly with the runner scanning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "json/equal.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
const statuses = [];
await zarnell.listen("deck://status", ({ payload }) => statuses.push(payload));
const refused = async (name, args) => {
  try { return await zarnell.invoke(name, args); } catch (failure) { return { failure }; }
};
const status = await zarnell.invoke("deck_status");
const videos = await zarnell.invoke("deck_videos", { items: [{ id: "job-1", name: "First" }], guest: false });
const page = { slots: [{ id: "deck:back", name: "" }, null, { id: "live:beat", name: "Beat" }] };
const layout = await zarnell.invoke("deck_layout", { pages: [page, page], page: 1 });
const tooMany = await refused("deck_layout", { pages: [page, page, page, page, page, page], page: 0 });
return { status, videos, layout, tooMany, after: await zarnell.invoke("deck_status"), statuses };
)";

TEST(Deck, WithoutAKeypadThePageSeesNoneAndItsLayoutIsTaken) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("deck");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto answered = studio.run_page_script(kScript);
  ASSERT_TRUE(answered) << studio.log_text();
  const auto got = json::parse(*answered);
  ASSERT_TRUE(got) << *answered;
  const std::string none = R"({"devices":[],"state":"none","model":null,"message":null,"otherApp":false})";
  const auto expected = json::parse(R"({"status":)" + none + R"(,"videos":null,"layout":null,)"
                                    R"("tooMany":{"failure":"too many pages: 6 sent, 5 is the most"},)"
                                    R"("after":)" + none + R"(,"statuses":[]})");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(json::equal_documents(*got, *expected)) << *answered;

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status) << "the exit waits at most half a second for the runner";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(studio.log_text().find("exit path=event-loop"), std::string::npos);
}

}  // namespace
