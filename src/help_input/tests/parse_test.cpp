// Input operations against a 1920 x 1080 screen at (100, 50): the steps they
// give or why they are refused.
#include "help_input/parse.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace help_input {
namespace {

constexpr Rect kScreen{100, 50, 1920, 1080};
constexpr std::uint16_t kCtrl = 0x11;
constexpr std::uint16_t kShift = 0x10;

using Steps = std::vector<Op>;
using Outcome = std::variant<Steps, Reject>;

struct Case {
  std::string operation;
  Outcome expected;
  Rect screen = kScreen;
};

Key press(std::uint16_t vk, bool extended = false) { return {extended, true, vk}; }
Key release(std::uint16_t vk, bool extended = false) { return {extended, false, vk}; }

std::string describe(const Outcome& outcome) {
  if (const auto* reject = std::get_if<Reject>(&outcome)) return fmt::format("{}", *reject);
  std::string text;
  for (const Op& op : std::get<Steps>(outcome)) {
    text += std::visit(
        [](const auto& step) -> std::string {
          using T = std::decay_t<decltype(step)>;
          if constexpr (std::is_same_v<T, Move>) return fmt::format("move({},{}) ", step.x, step.y);
          if constexpr (std::is_same_v<T, Button>)
            return fmt::format("button(right={},down={}) ", step.right, step.down);
          if constexpr (std::is_same_v<T, Wheel>) return fmt::format("wheel({}) ", step.dy);
          if constexpr (std::is_same_v<T, Key>)
            return fmt::format("key(0x{:02X},down={},ext={}) ", step.vk, step.down, step.extended);
        },
        op);
  }
  return text;
}

const std::vector<Case> kCases = {
    // keys and modifiers
    {R"({"t":"key","code":"KeyC","down":true,"mods":["ctrl"]})", Steps{press(kCtrl), press('C'), release(kCtrl)}},
    {R"({"t":"key","code":"KeyC","down":false,"mods":["ctrl"]})", Steps{press(kCtrl), release('C'), release(kCtrl)}},
    {R"({"t":"key","code":"KeyQ","down":true,"mods":["ctrl"]})", Reject::Blocked},
    {R"({"t":"key","code":"Digit1","down":true,"mods":["ctrl"]})", Reject::Blocked},
    {R"({"t":"key","code":"Enter","down":true,"mods":["shift"]})", Steps{press(kShift), press(0x0D), release(kShift)}},
    {R"({"t":"key","code":"KeyV","down":true,"mods":["shift","shift","ctrl"]})",
     Steps{press(kCtrl), press(kShift), press('V'), release(kCtrl), release(kShift)}},
    {R"({"t":"key","code":"ArrowLeft","down":true})", Steps{press(0x25, true)}},
    {R"({"t":"key","code":"Digit9","down":false,"mods":[]})", Steps{release('9')}},
    {R"({"t":"key","code":"KeyZ","down":true,"zz":1})", Steps{press('Z')}},
    {R"({"t":"key","code":"KeyA","down":true,"mods":["alt"]})", Reject::Blocked},
    {R"({"t":"key","code":"KeyA","down":true,"mods":["meta"]})", Reject::Blocked},
    {R"({"t":"key","code":"KeyA","down":true,"mods":"ctrl"})", Reject::Blocked},
    {R"({"t":"key","code":"KeyA","down":true,"mods":[1]})", Reject::Blocked},
    {R"({"t":"key","code":"Insert","down":true,"mods":["alt"]})", Reject::Blocked},  // mods before the table
    // blocked and unknown codes
    {R"({"t":"key","code":"ShiftLeft","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"F5","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"F12","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"F123","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"MediaPlayPause","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"AudioVolumeUp","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"BrowserBack","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"LaunchMail","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"PrintScreen","down":true})", Reject::Blocked},
    {R"({"t":"key","code":"Insert","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"Numpad1","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"keya","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"Keya","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"KeyAB","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"Digit10","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"F","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"F1x","down":true})", Reject::NotAllowed},
    {R"({"t":"key","code":"KeyA"})", Reject::Shape},
    {R"({"t":"key","code":"F5"})", Reject::Shape},  // the shape is checked before the policy
    {R"({"t":"key","code":65,"down":true})", Reject::Shape},
    {R"({"t":"key","code":"KeyA","down":1})", Reject::Shape},
    // pointer positions
    {R"({"t":"mouse","x":0,"y":0})", Steps{Move{100, 50}}},
    {R"({"t":"mouse","x":1,"y":1})", Steps{Move{2019, 1129}}},
    {R"({"t":"mouse","x":0.5,"y":0})", Steps{Move{1060, 50}}},
    {R"({"t":"mouse","x":0.5,"y":0.5})", Steps{Move{1060, 590}}},
    {R"({"t":"mouse","x":-3,"y":7})", Steps{Move{100, 1129}}},
    {R"({"t":"mouse","x":7,"y":-3})", Steps{Move{2019, 50}}},
    {R"({"t":"mouse","x":1,"y":0})", Steps{Move{100, 50}}, Rect{100, 50, 0, 1080}},
    {R"({"t":"mouse","x":1,"y":0})", Steps{Move{100, 50}}, Rect{100, 50, 1, 1080}},
    {R"({"t":"mouse","y":0})", Reject::Shape},
    {R"({"t":"mouse","x":"0.5","y":0})", Reject::Shape},
    {R"({"t":"mouse","x":0.5})", Reject::Shape},
    // buttons
    {R"({"t":"mouse","x":0,"y":0,"b":"left","down":true})", Steps{Move{100, 50}, Button{false, true}}},
    {R"({"t":"mouse","x":0,"y":0,"b":"right","down":false})", Steps{Move{100, 50}, Button{true, false}}},
    {R"({"t":"mouse","x":0,"y":0,"b":"middle","down":true})", Reject::NotAllowed},
    {R"({"t":"mouse","x":0,"y":0,"b":1,"down":true})", Reject::NotAllowed},
    {R"({"t":"mouse","x":0,"y":0,"b":"left"})", Reject::Shape},
    // wheel
    {R"({"t":"wheel","x":0,"y":0,"dy":0})", Steps{Move{100, 50}}},
    {R"({"t":"wheel","x":0,"y":0,"dy":3})", Steps{Move{100, 50}, Wheel{3}}},
    {R"({"t":"wheel","x":0,"y":0,"dy":25})", Steps{Move{100, 50}, Wheel{10}}},
    {R"({"t":"wheel","x":0,"y":0,"dy":-25})", Steps{Move{100, 50}, Wheel{-10}}},
    {R"({"t":"wheel","x":0,"y":0,"dy":1.5})", Reject::Shape},
    {R"({"t":"wheel","x":0,"y":0})", Reject::Shape},
    {R"({"t":"wheel","x":0,"y":0,"dy":9223372036854775808})", Reject::Shape},
    {R"({"t":"wheel","x":0,"y":0,"dy":9223372036854775807})", Steps{Move{100, 50}, Wheel{10}}},
    // the operation itself
    {R"({"t":"touch","x":0,"y":0})", Reject::Shape},
    {R"({"x":0,"y":0})", Reject::Shape},
    {R"({"t":1})", Reject::Shape},
    {R"(["key"])", Reject::Shape},
};

TEST(Parse, OperationTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.operation);
    const auto operation = json::parse(c.operation);
    ASSERT_TRUE(operation.has_value());
    const auto result = parse(*operation, c.screen);
    const Outcome got = result ? Outcome{*result} : Outcome{result.error()};
    EXPECT_EQ(describe(got), describe(c.expected));
  }
}

TEST(Parse, RejectPrintsItsName) {
  EXPECT_EQ(fmt::format("{}", Reject::Shape), "Shape");
  EXPECT_EQ(fmt::format("{}", Reject::Blocked), "Blocked");
  EXPECT_EQ(fmt::format("{}", Reject::NotAllowed), "NotAllowed");
}

TEST(Point, RoundsHalfAwayFromZeroAndSaturates) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(point({0, 0, 4, 4}, 0.5, 1.0 / 6), (Pixel{2, 1}));  // 1.5 rounds up, 0.5 rounds up
  EXPECT_EQ(point({kMax - 10, 0, kMax, 1}, 1, 0), (Pixel{kMax, 0}));
  EXPECT_EQ(point({kMin, kMin, 100, 100}, std::nan(""), 0), (Pixel{kMin, kMin}));
}

TEST(Fraction, FiniteNumbersOnlyClamped) {
  const json::Value half(0.5), big(std::uint64_t{7}), negative(std::int64_t{-2}), text("0.5");
  EXPECT_EQ(fraction(&half), 0.5);
  EXPECT_EQ(fraction(&big), 1.0);
  EXPECT_EQ(fraction(&negative), 0.0);
  EXPECT_FALSE(fraction(&text).has_value());
  EXPECT_FALSE(fraction(nullptr).has_value());
}

}  // namespace
}  // namespace help_input
