// The rim light as a user meets it in the running studio: switched on from the
// page for the screen, the strips show along its edges, a new colour
// temperature recolours them, and the next start brings them back from
// "rim.json".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "json/json.hpp"
#include "studio_process.hpp"
// Xlib last: its macros clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace app_test;

// Lights every edge of the first display at `kelvin`, and answers what the
// page hears and what rim_state says afterwards.
std::string light_script(int kelvin) {
  return R"(
const heard = new Promise((resolve) => zarnell.listen("rim://settings", ({ payload }) => resolve(payload)));
const before = await zarnell.invoke("rim_state");
const id = before.displays[0].id;
const settings = { on: true, hud: false, shared: { kelvin: )" +
         std::to_string(kelvin) + R"( }, screens: { [id]: { on: true } } };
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
  const auto second = studio.run_page_script(light_script(2700), 90s);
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

}  // namespace
