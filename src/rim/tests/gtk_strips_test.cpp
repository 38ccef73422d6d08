// The strip windows on a real X server: placed at their exact rectangles in
// their colours, letting clicks through, and gone after closing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "rim/native.hpp"
#include "rim/plan.hpp"
// Xlib last: its macros clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace rim::mac {
namespace {

using namespace std::chrono_literals;

// Drives sync on its own Native, not the thread's slot, and uses a second X connection beside the
// toolkit's to read pixels and fake the mouse.
class GtkStrips : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no X display";
    x = XOpenDisplay(nullptr);
    ASSERT_TRUE(x);
    native.backend = gtk_backend();
    // Describes the real X screen at scale 1, so points and pixels are the same in these tests.
    screen = {.name = "screen", .id = "screen", .width = static_cast<std::uint32_t>(DisplayWidth(x, 0)),
              .height = static_cast<std::uint32_t>(DisplayHeight(x, 0)), .scale = 1, .primary = true};
  }
  void TearDown() override {
    // TearDown also runs after a skip, when no connection was opened.
    if (!x) return;
    close(native);
    // The condition never holds, so this runs the loop for 50 ms to let the closing take effect
    // before the next test.
    pump_until([] { return false; }, 50ms);
    XCloseDisplay(x);
  }

  // Runs the toolkit's loop until `done` holds or `limit` has passed.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      // Waits until the server has handled the requests sent so far, so `done` looks at their
      // result.
      gdk_display_sync(gdk_display_get_default());
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(5ms);
    }
  }

  unsigned long pixel(int px, int py) {
    // Reading the root window shows whatever is on top at that point, whichever program drew it.
    XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
    // Keeps the three colour bytes in the layout rgb builds, where red 255, green 128, blue 0 is
    // 0xff8000.
    const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return value;
  }

  static unsigned long rgb(const rim_paint::Strip& s) {
    return (static_cast<unsigned long>(s.red) << 16) | (s.green << 8) | s.blue;
  }

  rim::Plan plan(double kelvin, bool hud = false) {
    rim::Settings settings;
    settings.on = true;
    settings.hud = hud;
    settings.shared.kelvin = kelvin;
    // The key has to equal the display's id, or plan_of finds no entry and leaves the screen dark.
    settings.screens["screen"].on = true;
    return rim::make_plan({screen}, settings, {});
  }

  // Every strip shows its colour just inside each of its edges, and the
  // middle of the screen does not.
  bool strips_show(const rim::Plan& p) {
    for (const rim_paint::Strip& s : p.screens.at(0).strips) {
      // The last pixel inside is one less than start plus size: 0 with width 100 ends at 99. Two
      // opposite corners and the centre are sampled.
      const int left = s.x, top = s.y, right = s.x + int(s.width) - 1, bottom = s.y + int(s.height) - 1;
      for (auto [px, py] : {std::pair{left, top}, {right, bottom}, {(left + right) / 2, (top + bottom) / 2}})
        if (pixel(px, py) != rgb(s)) return false;
    }
    return true;
  }

  Display* x = nullptr;
  Native native;
  display_record::Display screen;
};

TEST_F(GtkStrips, FourStripsAtTheirRectanglesInTheirColours) {
  const rim::Plan daylight = plan(6500);
  ASSERT_EQ(daylight.screens.at(0).strips.size(), 4u);
  // No app is needed, as this test sends no panel input.
  sync(native, nullptr, daylight);
  EXPECT_TRUE(pump_until([&] { return strips_show(daylight); }));
  const auto& top = daylight.screens[0].strips[0];
  // Rows count from 0, so the row numbered with the strip's height is the first one below it.
  EXPECT_NE(pixel(int(screen.width) / 2, int(top.height)), rgb(top)) << "nothing below the top strip";

  const rim::Plan warm = plan(2700);
  // The same strips in a new colour take the path in sync that repaints existing windows.
  sync(native, nullptr, warm);
  EXPECT_TRUE(pump_until([&] { return strips_show(warm); })) << "recoloured";

  close(native);
  EXPECT_TRUE(pump_until([&] { return pixel(0, 0) != rgb(top) && pixel(int(screen.width) - 1, 100) != rgb(top); }));
}

TEST_F(GtkStrips, ClicksGoThroughToTheWindowBeneath) {
  if (int event, error, major, minor; !XTestQueryExtension(x, &event, &error, &major, &minor))
    GTEST_SKIP() << "no XTEST";
  const Window beneath = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 200, 0, 0, 0x112233);
  XSetWindowAttributes override{};
  // Keeps a window manager from moving or framing the window, so it stays at the corner where the
  // click lands.
  override.override_redirect = True;
  XChangeWindowAttributes(x, beneath, CWOverrideRedirect, &override);
  XSelectInput(x, beneath, ButtonPressMask | ExposureMask);
  XMapWindow(x, beneath);
  XSync(x, False);

  const rim::Plan p = plan(6500);
  sync(native, nullptr, p);
  // The strips must be up first, or the click would reach the window with nothing in between.
  ASSERT_TRUE(pump_until([&] { return strips_show(p); }));

  // A lit strip is at least 3 pixels thick at scale 1, so row 2 lies on the top strip even at its
  // thinnest.
  XTestFakeMotionEvent(x, 0, 20, 2, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
  bool pressed = false;
  pump_until([&] {
    while (XPending(x)) {
      XEvent event;
      XNextEvent(x, &event);
      // Checks the window too, so that a press counts only if it arrived at the one beneath.
      if (event.type == ButtonPress && event.xbutton.window == beneath) pressed = true;
    }
    return pressed;
  });
  EXPECT_TRUE(pressed) << "the click at (20, 2) lies on the top strip";
  XDestroyWindow(x, beneath);
  XSync(x, False);
}

TEST_F(GtkStrips, PanelShowsItsPictureAtTheTopAndReportsTheMouse) {
  if (int event, error, major, minor; !XTestQueryExtension(x, &event, &error, &major, &minor))
    GTEST_SKIP() << "no XTEST";
  std::vector<std::string> gestures;
  // Set before sync, because the panel is given its input handler when it is created.
  native.panel_input = [&](WindowId, Gesture g, double px, double py) {
    gestures.push_back(fmt::format("{} {},{}", int(g), px, py));
  };
  const rim::Plan p = plan(6500, true);
  const rim::PixelRect rect = p.screens.at(0).hud->rect;
  const unsigned long top = rgb(p.screens[0].strips[0]);
  sync(native, nullptr, p);
  // Left of the button the panel shows its dark body, inside the top strip.
  const auto body_shows = [&] {
    const unsigned long shown = pixel(rect.x + 2, rect.y + 15);
    // A red byte below 0x40 means dark, and the pixel just left of the panel must still have the
    // strip's colour.
    return shown != top && (shown >> 16) < 0x40 && pixel(rect.x - 2, rect.y + 15) == top;
  };
  ASSERT_TRUE(pump_until(body_shows)) << std::hex << pixel(rect.x + 2, rect.y + 15);

  XTestFakeMotionEvent(x, 0, rect.x + 15, rect.y + 15, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeMotionEvent(x, 0, rect.x + 20, rect.y + 16, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XTestFakeMotionEvent(x, 0, rect.x + 15, rect.y + 200, CurrentTime);
  XSync(x, False);
  // The first number is the gesture: 0 down, 1 moved, 2 up, 3 exited. The movement to 20,16 with
  // the button held is reported as moved too.
  const std::vector<std::string> expected{"1 15,15", "0 15,15", "1 20,16", "2 20,16", "3 15,200"};
  // Waits for at least this many, so that a surplus gesture already received fails the comparison
  // below.
  EXPECT_TRUE(pump_until([&] { return gestures.size() >= expected.size(); }));
  EXPECT_EQ(gestures, expected) << "moved, down, dragged, up and left, in points from the panel's corner";
}

}  // namespace
}  // namespace rim::mac
