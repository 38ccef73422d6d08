#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "help_app/windows.hpp"
#include "json/write.hpp"
#include "shell/app.hpp"

namespace help_app {
namespace {

namespace hs = help_session;

hs::Live live(hs::Ctl ctl) {
  hs::Live session;
  session.sid = "s";
  session.ctl = ctl;
  return session;
}

TEST(Prompt, FollowsTheCallingWindowAndTheSession) {
  struct Case {
    const char* window;
    hs::Phase phase;
    const char* prompt;
  };
  const char* ask = R"({"role":"ask","text":"Support wants to see your screen and app activity.","yes":"Show my screen","no":"No"})";
  const char* control = R"({"role":"ask","text":"Let support use your mouse and keyboard?","yes":"Allow","no":"No"})";
  const char* watching = R"({"role":"bar","text":"Support can see your screen","yes":"Stop","no":""})";
  const char* controlling = R"({"role":"bar","text":"Support is controlling your PC","yes":"Stop","no":""})";
  const std::vector<Case> cases = {
      {"help-approve", hs::Asking{}, ask},
      {"help-approve", live(hs::ctl::Asked{}), control},
      {"help-approve", live(hs::ctl::On{}), "null"},
      {"help-approve", live(hs::ctl::None{}), "null"},
      {"help-approve", hs::Idle{}, "null"},
      {"help-approve", hs::Fix{}, "null"},
      {"help-bar", hs::Idle{}, watching},
      {"help-bar", live(hs::ctl::Asked{}), watching},
      {"help-bar", live(hs::ctl::On{}), controlling},
      {"main", hs::Asking{}, "null"},
      {"main", live(hs::ctl::On{}), "null"},
      {"pop-chat", hs::Idle{}, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + std::to_string(c.phase.index()));
    EXPECT_EQ(json::to_text(to_json(prompt_for(c.window, c.phase))), c.prompt);
  }
}

TEST(BarPosition, TopCentreOfItsMonitor) {
  struct Case {
    shell::Monitor monitor;
    int x, y;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {{"", 0, 0, 1920, 1080, 2.0}, 500, 12},
      {{"", 0, 0, 1920, 1080, 1.0}, 730, 12},
      {{"", 1920, -200, 1080, 1920, 1.0}, 1920 + 310, -188},
      {{"", 0, 0, 1081, 1920, 1.0}, 310, 12},     // an odd width halves toward zero
      {{"", 0, 0, 400, 300, 1.0}, -30, 12},       // narrower than the bar
      {{"", 0, 0, 1920, 1080, 1.25}, 672, 12},    // 575 pixels wide
      {{"", 0, 0, 1920, 1080, nan}, 960, 12},     // no usable scale: no width
      {{"", 0, 0, 1920, 1080, 1e12}, -1073740863, 12},  // the width clamps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.monitor.width) + " at scale " + std::to_string(c.monitor.scale));
    const shell::Point at = bar_position(c.monitor);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

}  // namespace
}  // namespace help_app
