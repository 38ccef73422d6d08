// Pop-out windows as a user meets them in the running studio: opened from the
// main page, moved, kept through quitting, reopened at their place by the next
// start, and closed by hand.
#include <gtest/gtest.h>

#include <thread>
#include <cstdlib>
#include <string>

#include "json/json.hpp"
#include "studio_process.hpp"
#include "x_windows.hpp"

namespace {

using namespace app_test;

constexpr const char* kOpenScript = R"(
const opened = await zarnell.invoke("popout_open", { section: "chat" });
const again = await zarnell.invoke("popout_open", { section: "chat" });
let unknown = null;
try { await zarnell.invoke("popout_open", { section: "Library" }); } catch (failure) { unknown = failure; }
const popped = await zarnell.invoke("popout_list");
const displays = await zarnell.invoke("displays");
const displaysAgain = await zarnell.invoke("displays");
return { opened, again, unknown, popped, displays, same: JSON.stringify(displays) === JSON.stringify(displaysAgain) };
)";

constexpr const char* kTitle = "^Live chat - Zarnell Zovuzo$";

// Opens the deck pop-out once the page listens, and answers what the page hears when it is closed.
constexpr const char* kCloseScript = R"(
const heard = new Promise((resolve) => zarnell.listen("popout://closed", ({ payload }) => resolve(payload)));
await zarnell.invoke("popout_open", { section: "deck" });
return { closed: await heard, popped: await zarnell.invoke("popout_list") };
)";

// The pop-out's position on the screen as the X server has it, e.g. "150,120".
std::string popout_position() {
  const auto [status, out] = shell_output(std::string("xdotool search --name '") + kTitle +
                                          "' getwindowgeometry 2>/dev/null | sed -n 's/ *Position: \\([-0-9]*,[-0-9]*\\).*/\\1/p'");
  return status == 0 ? out.substr(0, out.find('\n')) : std::string();
}

const json::Value* member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  return object ? object->find(key) : nullptr;
}

std::optional<json::Value> layout_file(const Studio& studio) {
  auto parsed = json::parse(read_all(studio.data_dir() / "windows.json"));
  return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
}

std::string saved_place(const Studio& studio) {
  const auto layout = layout_file(studio);
  const json::Value* windows = layout ? member(*layout, "windows") : nullptr;
  const json::Value* chat = windows ? member(*windows, "pop-chat") : nullptr;
  if (!chat || !member(*chat, "x") || !member(*chat, "y")) return {};
  return json::to_text(*member(*chat, "x")) + "," + json::to_text(*member(*chat, "y"));
}

TEST(Windows, APopOutOpenedFromTheMainPageComesBackAtItsPlaceAfterARestart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("windows");
  const auto page_answer = run_page_script(studio, kOpenScript);
  ASSERT_TRUE(page_answer) << studio.log_text();
  const auto got = json::parse(*page_answer);
  ASSERT_TRUE(got) << *page_answer;
  EXPECT_EQ(json::to_text(*member(*got, "opened")), "null") << *page_answer;
  EXPECT_EQ(json::to_text(*member(*got, "again")), "null") << *page_answer;
  EXPECT_EQ(json::to_text(*member(*got, "unknown")), R"("unknown section")") << *page_answer;
  EXPECT_EQ(json::to_text(*member(*got, "popped")), R"(["chat"])") << *page_answer;
  EXPECT_EQ(json::to_text(*member(*got, "same")), "true") << *page_answer;
  const json::Value* displays = member(*got, "displays");
  ASSERT_TRUE(displays && displays->if_array() && displays->if_array()->size() == 1) << *page_answer;
  const json::Value& screen = displays->if_array()->front();
  EXPECT_EQ(json::to_text(*member(screen, "id")), json::to_text(*member(screen, "name"))) << *page_answer;

  // Moved by the user: the place is saved after the move settles.
  ASSERT_TRUE(wait_for([] { return !popout_position().empty(); }, kHang)) << "no pop-out window on the screen";
  ASSERT_EQ(shell_output(std::string("xdotool search --name '") + kTitle + "' windowmove 150 120").first, 0);
  ASSERT_TRUE(wait_for([&] { return saved_place(studio) == "150,120"; }, kHang))
      << read_all(studio.data_dir() / "windows.json");

  // Quitting closes the pop-out with the main window and keeps it listed.
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  const auto layout = layout_file(studio);
  ASSERT_TRUE(layout);
  EXPECT_EQ(json::to_text(*member(*layout, "popped")), R"(["chat"])");
  EXPECT_EQ(saved_place(studio), "150,120");

  // The next start reopens it where it was (the first page script is done with).
  fs::remove(studio.home() / "page-script.js");
  fs::remove(studio.home() / "page-answer.json");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  EXPECT_TRUE(wait_for([] { return popout_position() == "150,120"; }, kHang)) << popout_position();

  // Closed by hand, a pop-out leaves the list and the main page hears of it.
  std::thread closer([] {
    wait_for([] { return close_by_hand("^Stream Deck - Zarnell Zovuzo$"); }, kHang);
  });
  const auto closed = studio.run_page_script(kCloseScript);
  closer.join();
  ASSERT_TRUE(closed) << studio.log_text();
  const auto heard = json::parse(*closed);
  ASSERT_TRUE(heard && member(*heard, "closed") && member(*heard, "popped")) << *closed;
  EXPECT_EQ(json::to_text(*member(*heard, "closed")), R"("deck")");
  EXPECT_EQ(json::to_text(*member(*heard, "popped")), R"(["chat"])");
  EXPECT_EQ(json::to_text(*member(*layout_file(studio), "popped")), R"(["chat"])");
  const std::optional<int> second = studio.terminate();
  ASSERT_TRUE(second);
  EXPECT_TRUE(WIFEXITED(*second) && WEXITSTATUS(*second) == 0) << *second;
}

}  // namespace
