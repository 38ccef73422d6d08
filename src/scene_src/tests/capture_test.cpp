// Screen and window capture on a private X server with windows the test makes.
#include "scene_src/capture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "json/parse.hpp"
#include "scene_src/open.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/x_server.hpp"
#include "test_support/x_window.hpp"
#include "x11capture/enumerate.hpp"

namespace scene_src::capture {
namespace {

using namespace std::chrono_literals;
using test_support::WindowSpec;
using test_support::XWindow;

// Waits until `done` holds, at most 10 s.
template <typename Done>
bool wait_for(Done done) {
  // Real time, independent of any held clock a test gives the capture, so a condition that never
  // comes true fails the test instead of hanging it.
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Every pixel of the picture is the colour (0xRRGGBB, opaque).
::testing::AssertionResult all_of_colour(const PicView& view, std::uint32_t colour) {
  for (std::uint32_t y = 0; y < view.h; ++y)
    for (std::uint32_t x = 0; x < view.w; ++x) {
      // Bytes lie as B, G, R, A, and rows are stepped by stride, not by width.
      const std::uint8_t* p = view.pixels.data() + y * view.stride + x * 4;
      const std::uint32_t seen = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
      if (seen != colour || p[3] != 255)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << seen << " alpha " << int{p[3]};
    }
  return ::testing::AssertionSuccess();
}

TEST(ParseId, DecimalU32WithOneOptionalPlus) {
  // 4294967295 is the largest value 32 bits hold, so the next number up must be refused rather
  // than wrap to 0. Spaces, a second plus and hex digits are refused too: the whole text has to be
  // the number.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"42", 42u},        {"+42", 42u}, {"0", 0u},  {"4294967295", 4294967295u},
      {"4294967296", {}}, {"-1", {}},   {"", {}},   {"+", {}},
      {"++1", {}},        {" 1", {}},   {"1 ", {}}, {"0x10", {}},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(parse_id(text), id) << '"' << text << '"';
}

class Capture : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture and so its own server. Windows and inputs are locals of the
  // test body, so they are destroyed before the server is.
  test_support::XServer server{640, 480};
};

TEST_F(Capture, IdsThatNameNothingGiveTheirMessages) {
  XWindow closed(WindowSpec{});
  // Taken while the window exists, giving an id that is well formed but names nothing once the
  // window is destroyed.
  const std::string closed_id = closed.id_text();
  closed.destroy();
  // Malformed ids and ids without a window share one message, so callers can't tell them apart.
  for (const std::string id : {"-1", "", "4294967296", "+", "0", closed_id.c_str()})
    EXPECT_EQ(open_window(id).error(), kWindowGone) << '"' << id << '"';
  for (const std::string id : {"-1", "", "4294967295"})
    EXPECT_EQ(open_display(id).error(), kScreenNotConnected) << '"' << id << '"';
}

TEST_F(Capture, AWindowShowsItsPicturesUntilItCloses) {
  // The three colour channels differ, so swapped red and blue would show up as a wrong colour.
  XWindow window(WindowSpec{.width = 99, .height = 37, .colour = 0xc01020});
  // Through the scene item, as a scene opens it; "+" in front is accepted.
  auto input = open_input("window", *json::parse(R"({"window": "+)" + window.id_text() + R"("})"));
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ((*input)->size(), std::pair(99u, 37u));
  // Asked for without waiting: a successful open must already have a first picture.
  const auto first = (*input)->latest(Instant{});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->w, 99u);
  EXPECT_EQ(first->h, 37u);
  EXPECT_EQ(first->stride, 99u * 4);
  EXPECT_TRUE(all_of_colour(*first, 0xc01020));
  EXPECT_TRUE(wait_for([&] { return (*input)->latest(Instant{})->seq > first->seq; })) << "the capture goes on";
  EXPECT_FALSE((*input)->gone());

  window.destroy();
  // The capture notices the closing on its own time, so this has to be polled.
  ASSERT_TRUE(wait_for([&] { return (*input)->gone(); }));
  const auto last = (*input)->latest(Instant{});
  ASSERT_TRUE(last) << "the last picture stays";
  EXPECT_TRUE(all_of_colour(*last, 0xc01020));
  EXPECT_EQ((*input)->size(), std::pair(99u, 37u));
}

TEST_F(Capture, AWindowIsReadEvenWhereAnotherCoversIt) {
  XWindow below(WindowSpec{.width = 50, .height = 50, .colour = 0x00ff00, .x = 0, .y = 0});
  auto input = open_window(below.id_text());
  ASSERT_TRUE(input) << input.error();
  // Overlaps the lower window from (20, 20) on, so a grab of the screen area instead of the window
  // would pick up blue pixels there.
  XWindow above(WindowSpec{.width = 50, .height = 50, .colour = 0x0000ff, .x = 20, .y = 20});
  const std::uint64_t seen = (*input)->latest(Instant{})->seq;
  // Picture seen + 1 may have been grabbed before the upper window appeared. Waiting for seen + 2
  // gives one whose grab began after it.
  ASSERT_TRUE(wait_for([&] { return (*input)->latest(Instant{})->seq > seen + 1; }));
  EXPECT_TRUE(all_of_colour(*(*input)->latest(Instant{}), 0x00ff00));
}

TEST_F(Capture, AnUnmappedWindowCannotBeOpened) {
  // The window exists on the server but isn't shown, and it gets the same message as a closed one.
  XWindow hidden(WindowSpec{.mapped = false});
  EXPECT_EQ(open_window(hidden.id_text()).error(), kWindowGone);
}

TEST_F(Capture, TheDisplayIsGrabbedEvery33MsOfItsClockWithoutDrift) {
  // Fills the whole 640 x 480 screen, so every pixel of the display picture has a known colour.
  XWindow window(WindowSpec{.width = 640, .height = 480, .colour = 0x102030, .x = 0, .y = 0});
  const auto monitors = x11capture::monitors();
  ASSERT_EQ(monitors.size(), 1u);
  const Instant start{};
  // Time moves only when the test steps this clock, which makes the count of pictures exact
  // whatever the machine's speed.
  const auto clock = std::make_shared<test_support::HeldClock>(test_support::HeldClock::Sleeps::wait_for_test, start);
  auto input = open_display(std::to_string(monitors[0].output), Options{.clock = clock});
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ((*input)->size(), std::pair(640u, 480u));
  while ((*input)->latest(Instant{})->seq < 40) ASSERT_TRUE(clock->step());

  // With the capture asleep on the held time, it has published every picture due.
  const std::uint64_t seq = (*input)->latest(Instant{})->seq;
  const auto elapsed = clock->now() - start;
  // Picture n is grabbed at start + (n - 1) x 33 ms.
  EXPECT_GE(elapsed, (seq - 1) * 33ms);
  // At picture 40 the elapsed time must lie between 1287 and 1320 ms. Being just 1 ms late on each
  // picture would add up to 1326 ms by then and fail here.
  EXPECT_LE(elapsed, seq * 33ms);
  const auto picture = (*input)->latest(Instant{});
  EXPECT_TRUE(all_of_colour(*picture, 0x102030));
  EXPECT_FALSE((*input)->gone());
}

}  // namespace
}  // namespace scene_src::capture
