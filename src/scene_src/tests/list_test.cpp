// The window and display lists, their thumbnails and their JSON, on a
// private X server with windows the test makes.
#include "scene_src/list.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "json/read.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "test_support/x_server.hpp"
#include "test_support/x_window.hpp"

namespace scene_src::list {
namespace {

using test_support::WindowSpec;
using test_support::XWindow;

// Each row departs from an accepted candidate in one respect, so a failing name points at one
// rule. The base is 2 x 2, the smallest size the table accepts: the rows with a width or height of
// 1 are refused.
TEST(Listable, OnlyOrdinaryTitledWindowsOfOthersOnScreen) {
  const Candidate ok{.title = "Game", .on_screen = true, .width = 2, .height = 2};
  struct Case {
    const char* name;
    Candidate candidate;
    bool listed;
  };
  // Works on a fresh copy of the base each time, so a change made for one row never reaches the
  // next.
  auto with = [&](auto change) {
    Candidate c = ok;
    change(c);
    return c;
  };
  const Case cases[] = {
      {"ordinary", ok, true},
      {"off screen", with([](Candidate& c) { c.on_screen = false; }), false},
      {"another type", with([](Candidate& c) { c.layer_not_zero = true; }), false},
      {"own process", with([](Candidate& c) { c.own = true; }), false},
      {"empty title", with([](Candidate& c) { c.title = ""; }), false},
      {"blank title", with([](Candidate& c) { c.title = " \t\n "; }), false},
      {"title with blanks around", with([](Candidate& c) { c.title = " x "; }), true},
      {"1 pixel wide", with([](Candidate& c) { c.width = 1; }), false},
      {"1 pixel high", with([](Candidate& c) { c.height = 1; }), false},
      {"negative width", with([](Candidate& c) { c.width = -5; }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(listable(c.candidate), c.listed) << c.name;
}

// Every call waits until its whole chunk has arrived, so chunks that start
// fewer threads than they should hang instead of passing, and a chunk that
// starts before the previous one ended is seen.
TEST(WithThumbs, FourteenEntriesInChunksOfSixSixAndTwo) {
  // The ids are the numbers 0 to 13, because the callback below works out an entry's chunk from
  // its id.
  std::vector<WindowInfo> entries;
  for (int i = 0; i < 14; ++i) entries.push_back({std::to_string(i), "w", "", std::nullopt});
  // Guards the counts and the fault list below, which the callback changes from several threads at
  // once.
  std::mutex mutex;
  std::condition_variable changed;
  int arrived[3] = {0, 0, 0}, finished[3] = {0, 0, 0}, running = 0, peak = 0;
  std::vector<std::string> faults;
  const int sizes[3] = {6, 6, 2};
  auto make = [&](const std::string& id) -> std::optional<std::string> {
    // Integer division gives the chunk: ids 0 to 5 fall in chunk 0, 6 to 11 in chunk 1, and 12 and
    // 13 in chunk 2.
    const int chunk = std::stoi(id) / 6;
    std::unique_lock lock(mutex);
    // For id 6 this asks that all six calls of chunk 0 have finished, not just arrived. Faults are
    // collected here and compared once on the test's own thread.
    if (chunk > 0 && finished[chunk - 1] != sizes[chunk - 1]) faults.push_back(id + " started before its chunk");
    ++arrived[chunk];
    peak = std::max(peak, ++running);
    changed.notify_all();
    // Waiting gives up the mutex, which lets the other calls of the chunk come in and be counted.
    // If the count is still short after ten seconds, a fault is noted and the call goes on, so the
    // test ends with a message.
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrived[chunk] == sizes[chunk]; }))
      faults.push_back(id + " waited in vain for its chunk");
    // The wait has taken the mutex again, so both counts change together as seen by a call of the
    // next chunk.
    --running;
    ++finished[chunk];
    return "thumb " + id;
  };
  ASSERT_TRUE(with_thumbs(entries, make));
  // Read without the mutex, which relies on with_thumbs returning only when its calls have ended.
  EXPECT_EQ(faults, std::vector<std::string>{});
  // Six calls inside at once is the full chunk; a seventh would mean that two chunks overlapped.
  EXPECT_EQ(peak, 6);
  // The id inside the text shows that each result went to its own entry, whatever order the
  // threads finished in.
  for (const WindowInfo& entry : entries) EXPECT_EQ(entry.thumb, "thumb " + entry.id);
}

// An empty application stays an empty string, while an absent thumb becomes null instead of losing
// its key.
TEST(Records, CompactWithTheirKeysInOrderAndThumbAlwaysThere) {
  const std::vector<WindowInfo> windows = {{"7", "Game", "", std::nullopt}, {"8", "Web", "Browser", "data:x"}};
  EXPECT_EQ(
      json::to_text(json::to_value(windows)),
      R"([{"id":"7","title":"Game","app":"","thumb":null},{"id":"8","title":"Web","app":"Browser","thumb":"data:x"}])");
  const std::vector<DisplayInfo> displays = {{"65", "Screen 1", 1920, 1080, std::nullopt}};
  EXPECT_EQ(json::to_text(json::to_value(displays)),
            R"([{"id":"65","name":"Screen 1","w":1920,"h":1080,"thumb":null}])");
}

// GoogleTest builds the fixture anew for each test, so no windows carry over. Windows local to a
// test body are destroyed before the server member is.
class Lists : public ::testing::Test {
 protected:
  test_support::XServer server{1920, 1080};
};

// Each window breaks a different rule: the test's own process, a blank title, not mapped, a dock
// type, and one pixel of width. With none left, the result is still a success holding an empty
// array.
TEST_F(Lists, NoCapturableWindowGivesAnEmptyArray) {
  XWindow own(WindowSpec{.title = "Ours", .pid = static_cast<std::uint32_t>(::getpid())});
  XWindow untitled(WindowSpec{.title = " "});
  XWindow hidden(WindowSpec{.title = "Hidden", .mapped = false});
  XWindow dock(WindowSpec{.title = "Dock", .type = "_NET_WM_WINDOW_TYPE_DOCK"});
  XWindow thin(WindowSpec{.title = "Thin", .width = 1});
  const auto listed = list_windows();
  ASSERT_TRUE(listed);
  EXPECT_EQ(json::to_text(*listed), "[]");
}

TEST_F(Lists, WindowsWithTitleApplicationAndThumb) {
  XWindow classed(WindowSpec{.title = "Grüße", .app_class = "Painter", .width = 80, .height = 60, .colour = 0xff0000});
  // Without a class, the application is the process that _NET_WM_PID names.
  XWindow by_process(WindowSpec{.title = "Server window", .pid = static_cast<std::uint32_t>(server.pid())});
  const auto listed = list_windows();
  ASSERT_TRUE(listed);
  // Reading the JSON back into records lets the checks below name single fields, and also shows
  // that the written form can be read.
  const std::vector<WindowInfo> windows = *json::read<std::vector<WindowInfo>>(*listed);
  ASSERT_EQ(windows.size(), 2u) << json::to_text(*listed);
  // Entries are compared by position, so this also fixes the order: the window made first is
  // listed first.
  EXPECT_EQ(windows[0].id, classed.id_text());
  EXPECT_EQ(windows[0].title, "Grüße");
  EXPECT_EQ(windows[0].app, "Painter");
  ASSERT_TRUE(windows[0].thumb);
  EXPECT_TRUE(windows[0].thumb->starts_with("data:image/png;base64,"));
  EXPECT_EQ(windows[1].id, by_process.id_text());
  // This window carries the server's pid, so the name is that of the server process. The test's
  // own pid would not do, since such windows are left off the list.
  EXPECT_EQ(windows[1].app, "Xvfb");
  EXPECT_TRUE(windows[1].thumb);
}

TEST_F(Lists, TheDisplayIsScreenOneWithItsSizeAndThumb) {
  const auto listed = list_displays();
  ASSERT_TRUE(listed);
  const auto displays = *json::read<std::vector<DisplayInfo>>(*listed);
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0].name, "Screen 1");
  EXPECT_EQ(displays[0].w, 1920u);
  EXPECT_EQ(displays[0].h, 1080u);
  // Turning the text into a number and back must give the same text. An id such as "065" or "+65"
  // would come back as "65" and fail, and text that doesn't start with a number makes stoul throw.
  EXPECT_EQ(displays[0].id, std::to_string(std::stoul(displays[0].id))) << "a decimal id";
  ASSERT_TRUE(displays[0].thumb);
}

TEST(ThumbOf, NothingWhenTheInputCannotOpenOrIsGoneWithoutAPicture) {
  EXPECT_EQ(thumb_of([] { return std::expected<std::unique_ptr<SceneInput>, std::string>(std::unexpected("no")); }),
            std::nullopt);
  // Opens without trouble but never has a picture. As gone() is true from the start, thumb_of has
  // a reason to give up instead of waiting for a first picture.
  struct Gone final : SceneInput {
    std::optional<PicView> latest(Instant) override { return std::nullopt; }
    std::pair<std::uint32_t, std::uint32_t> size() const override { return {1, 1}; }
    bool gone() const override { return true; }
  };
  EXPECT_EQ(thumb_of([] { return std::expected<std::unique_ptr<SceneInput>, std::string>(std::make_unique<Gone>()); }),
            std::nullopt);
}

}  // namespace
}  // namespace scene_src::list
