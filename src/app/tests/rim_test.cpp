// The rim light as a user meets it in the running studio: switched on from the
// page for the screen, the strips show along its edges, a new colour
// temperature recolours them, and the next start brings them back from
// "rim.json". Its panel at the top of the lit screen, used with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "studio_process.hpp"
// Xlib last: its macros clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace app_test;

// Lights every edge of the first display at `kelvin`, with or without the
// panel, and answers what the page hears and what rim_state says afterwards.
std::string light_script(int kelvin, bool hud = false) {
  return R"(
const heard = new Promise((resolve) => zarnell.listen("rim://settings", ({ payload }) => resolve(payload)));
const before = await zarnell.invoke("rim_state");
const id = before.displays[0].id;
const settings = { on: true, hud: )" +
         std::string(hud ? "true" : "false") + R"(, shared: { kelvin: )" + std::to_string(kelvin) +
         R"( }, screens: { [id]: { on: true } } };
await zarnell.invoke("rim_set", { settings, save: true });
const event = await heard;
return { id, from: event.from, kelvin: event.settings.shared.kelvin, state: await zarnell.invoke("rim_state") };
)";
}

// The colour of one screen pixel as 0xRRGGBB.
unsigned long screen_pixel(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  const unsigned long value = image ? XGetPixel(image, 0, 0) & 0xffffff : 0;
  if (image) XDestroyImage(image);
  XCloseDisplay(display);
  return value;
}

struct ScreenSize {
  int width = 0, height = 0;
};
ScreenSize screen_size() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  const ScreenSize size{DisplayWidth(display, 0), DisplayHeight(display, 0)};
  XCloseDisplay(display);
  return size;
}

// The bottom and right strips, below and beside where the main window opens.
bool strips_show(unsigned long colour) {
  const ScreenSize size = screen_size();
  return screen_pixel(size.width / 2, size.height - 2) == colour &&
         screen_pixel(size.width - 2, size.height - 200) == colour;
}

const json::Value* member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  return object ? object->find(key) : nullptr;
}

constexpr unsigned long kDaylight = 0xfffefa;  // 6500 K
constexpr unsigned long kWarm = 0xffa757;      // 2700 K

TEST(Rim, StripsSetFromThePageRecolourAndComeBackAfterARestart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("rim");
  const auto first = run_page_script(studio, light_script(6500));
  ASSERT_TRUE(first) << studio.log_text();
  const auto got = json::parse(*first);
  ASSERT_TRUE(got) << *first;
  EXPECT_EQ(json::to_text(*member(*got, "from")), R"("main")") << *first;
  const json::Value* state = member(*got, "state");
  ASSERT_TRUE(state && member(*state, "displays") && member(*state, "settings")) << *first;
  EXPECT_EQ(member(*state, "displays")->if_array()->size(), 1u) << *first;
  EXPECT_EQ(json::to_text(*member(*member(*state, "settings"), "on")), "true") << *first;
  EXPECT_TRUE(wait_for([] { return strips_show(kDaylight); }, 30s)) << std::hex << screen_pixel(10, 10);

  fs::remove(studio.home() / "page-answer.json");
  const auto second = studio.run_page_script(light_script(2700));
  ASSERT_TRUE(second) << studio.log_text();
  EXPECT_NE(second->find(R"("kelvin":2700)"), std::string::npos) << *second;
  EXPECT_TRUE(wait_for([] { return strips_show(kWarm); }, 30s)) << std::hex << screen_pixel(10, 10);

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_FALSE(strips_show(kWarm)) << "the strips close with the studio";
  EXPECT_NE(read_all(studio.data_dir() / "rim.json").find("\"kelvin\": 2700.0"), std::string::npos);

  studio.start();
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  EXPECT_TRUE(wait_for([] { return strips_show(kWarm); }, 30s)) << std::hex << screen_pixel(10, 10);
  const std::optional<int> again = studio.terminate();
  ASSERT_TRUE(again);
}

// The pixels of one screen row or column, as 0xRRGGBB.
std::vector<unsigned long> screen_line(int x, int y, int width, int height) {
  std::vector<unsigned long> out;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return out;
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap)) {
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) out.push_back(XGetPixel(image, i, j) & 0xffffff);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return out;
}

// The first and last index whose pixel is not `colour`; nothing when all are.
std::optional<std::pair<int, int>> interruption(const std::vector<unsigned long>& line, unsigned long colour) {
  const auto differs = [&](unsigned long pixel) { return pixel != colour; };
  const auto first = std::ranges::find_if(line, differs);
  if (first == line.end()) return std::nullopt;
  const auto last = std::ranges::find_if(line.rbegin(), line.rend(), differs);
  return std::pair{int(first - line.begin()), int(line.rend() - last) - 1};
}

// The panel's body, dimmed or not: far darker than any strip.
bool dark(unsigned long colour) { return (colour >> 16) < 0x40 && (colour & 0xff) < 0x40; }

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

int xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return run(std::move(args));
}

// Clicks the panel at (x, y) from its top left corner.
void click(const Box& panel, int x, int y) {
  ASSERT_EQ(xdotool({"mousemove", std::to_string(panel.x + x), std::to_string(panel.y + y), "click", "1"}), 0);
}

TEST(Rim, PanelSwitchesTheLightRecoloursTheStripsAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("rim-hud");
  ASSERT_TRUE(run_page_script(studio, light_script(6500, true))) << studio.log_text();
  ASSERT_TRUE(wait_for([] { return strips_show(kDaylight); }, 30s)) << std::hex << screen_pixel(10, 10);
  const ScreenSize size = screen_size();
  // The top strip's height, between the left strip and the panel.
  const auto column = screen_line(size.width / 4, 0, 1, size.height / 2);
  const int strip =
      int(std::ranges::find_if(column, [](unsigned long p) { return p != kDaylight; }) - column.begin());

  // Centred at the top, inside the top strip: where it interrupts the strip
  // along the strip's middle row and along a column of the panel's plain body.
  const int centre = size.width / 2;
  std::optional<std::pair<int, int>> across;
  ASSERT_TRUE(wait_for([&] { return bool(across = interruption(screen_line(0, strip / 2, size.width, 1), kDaylight)); }, 30s));
  const auto down = interruption(screen_line(across->first + 50, 0, 1, strip), kDaylight);
  ASSERT_TRUE(down);
  const Box panel{across->first, down->first, across->second - across->first + 1, down->second - down->first + 1};
  EXPECT_EQ(panel.x, centre - 177);
  EXPECT_EQ(panel.width, 354);
  EXPECT_EQ(panel.y, (strip - 30) / 2);
  EXPECT_EQ(panel.height, 30);
  const auto panel_shows = [&] { return dark(screen_pixel(panel.x + 50, panel.y + 15)); };
  EXPECT_TRUE(panel_shows());

  // The toggle switches the screen's light off; the panel stays.
  click(panel, 15, 15);
  EXPECT_TRUE(wait_for([] { return !strips_show(kDaylight); }, 30s));
  EXPECT_TRUE(panel_shows());
  click(panel, 15, 15);
  EXPECT_TRUE(wait_for([] { return strips_show(kDaylight); }, 30s)) << "and on again";

  // The kelvin knob dragged to the right end recolours the strips while the
  // button is held, and is saved on release.
  const int knob = 152 + 70 * (9000 - 6500) / 6300;
  ASSERT_EQ(xdotool({"mousemove", std::to_string(panel.x + knob), std::to_string(panel.y + 15), "mousedown", "1"}), 0);
  ASSERT_EQ(xdotool({"mousemove", std::to_string(panel.x + 200), std::to_string(panel.y + 15)}), 0);
  ASSERT_EQ(xdotool({"mousemove", std::to_string(panel.x + 240), std::to_string(panel.y + 15)}), 0);
  EXPECT_TRUE(wait_for([] { return strips_show(kWarm); }, 30s)) << std::hex << screen_pixel(10, 10);
  EXPECT_EQ(read_all(studio.data_dir() / "rim.json").find("\"kelvin\": 2700.0"), std::string::npos)
      << "nothing saved while the knob moves";
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(wait_for(
      [&] { return read_all(studio.data_dir() / "rim.json").find("\"kelvin\": 2700.0") != std::string::npos; }, 30s));

  // The close button hides the panel for good.
  click(panel, 339, 15);
  EXPECT_TRUE(wait_for([&] { return screen_pixel(panel.x + 50, panel.y + 15) == kWarm; }, 30s));
  EXPECT_TRUE(wait_for(
      [&] { return read_all(studio.data_dir() / "rim.json").find("\"hud\": false") != std::string::npos; }, 30s));
  EXPECT_TRUE(strips_show(kWarm)) << "the light stays";

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
