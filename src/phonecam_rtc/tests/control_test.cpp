// The control channel: the messages both ways and the two commands on fake
// channels.
#include <gtest/gtest.h>

#include <string>

#include "json/write.hpp"
#include "lane_harness.hpp"
#include "phonecam_rtc/control.hpp"
#include "phonecam_rtc/focus.hpp"

namespace phonecam_rtc {
namespace {

using namespace testing;

// Holds both "-" and "_", so the good codes also prove that these two characters are accepted.
const std::string kBody43 = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde";
const std::string kCode = "abc_" + kBody43;

TEST(SecondCode, TakesOnlyThreeLowerCaseLettersAnUnderscoreAnd43UrlSafeCharacters) {
  ASSERT_EQ(kCode.size(), 47u);
  // Apart from the 46 and 48 character codes and the empty one, the bad codes are all 47
  // characters long, so it is a wrong character that refuses them and not the length.
  const std::pair<std::string, bool> cases[] = {
      {kCode, true},
      {"xyz_" + kBody43, true},
      {kCode.substr(0, 46), false},
      {kCode + "a", false},
      {"abc_" + kBody43.substr(0, 42) + "+", false},
      {"abc_/" + kBody43.substr(1), false},
      {"Abc_" + kBody43, false},
      {"ABC_" + kBody43, false},
      {"abcd" + kBody43, false},
      {"ab1_" + kBody43, false},
      {"abc_" + kBody43.substr(0, 42) + "=", false},
      {"", false},
  };
  for (const auto& [code, good] : cases) {
    const auto message = second_msg(code);
    EXPECT_EQ(message.has_value(), good) << code;
    if (good) {
      // The code goes into the JSON as it is: the accepted characters include no quote or
      // backslash, so nothing needs escaping.
      EXPECT_EQ(*message, R"({"type":"second","t":")" + code + R"("})");
    }
  }
}

TEST(FocusMessage, ClampsAndRoundsToFourPlacesHalvesAwayFromZero) {
  // In ten-thousandths, 0.123456 is 1234.56 and becomes 1235, 0.00004 is 0.4 and falls to 0,
  // 0.00005 is 0.5 and goes up to 1, and 0.99995 is 9999.5 and reaches 1.0. Whole results keep
  // their ".0" in the text.
  const std::tuple<double, double, const char*> cases[] = {
      {0.123456, 0.5, R"({"type":"focus","x":0.1235,"y":0.5})"},
      {0.00004, 1, R"({"type":"focus","x":0.0,"y":1.0})"},
      {0.00005, 0.99995, R"({"type":"focus","x":0.0001,"y":1.0})"},
      {-3, 7, R"({"type":"focus","x":0.0,"y":1.0})"},
  };
  for (const auto& [x, y, text] : cases) {
    EXPECT_EQ(focus_msg(x, y), text) << x << "," << y;
  }
}

TEST(SecondRequest, OnlyOneSmallObjectOfTypeSecondIsARequest) {
  const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  std::string padded = R"({"type":"second","pad":")";
  // The 2 stands for the closing quote and brace: 24 characters of opening, 230 of padding and
  // these two make 256, the largest size still accepted.
  padded += std::string(256 - padded.size() - 2, 'x') + "\"}";
  ASSERT_EQ(padded.size(), 256u);
  std::string too_long = padded;
  // One more "x" inside the padding string gives 257 bytes of still valid JSON, so only the size
  // can refuse it.
  too_long.insert(too_long.size() - 2, "x");
  // The lane in the payload comes from the argument, not from the message. A facing other than
  // "user" or "environment", or one that is not a string, is left out without refusing the
  // request, and unknown keys are ignored. Text after the object or an array around it does refuse
  // it.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"type":"second"})", R"({"type":"second","lane":2})"},
      {R"({"type":"second","facing":"user"})", R"({"type":"second","lane":2,"facing":"user"})"},
      {R"( {"facing":"environment","type":"second","x":1} )", R"({"type":"second","lane":2,"facing":"environment"})"},
      {R"({"type":"second","facing":"front"})", R"({"type":"second","lane":2})"},
      {R"({"type":"second","facing":5})", R"({"type":"second","lane":2})"},
      {padded, R"({"type":"second","lane":2})"},
      {too_long, nullptr},
      {R"({"type":"second"} {"type":"second"})", nullptr},
      {R"([{"type":"second"}])", nullptr},
      {R"({"type":"Second"})", nullptr},
      {R"({"type":"focus"})", nullptr},
      {"second", nullptr},
      {"", nullptr},
  };
  for (const auto& [message, payload] : cases) {
    const auto asked = imp::asks_second(bytes(message), 2);
    // Has to stop the test on a mismatch, since the optional is dereferenced below.
    ASSERT_EQ(asked.has_value(), payload != nullptr) << message;
    if (payload) {
      EXPECT_EQ(json::to_text(*asked), payload) << message;
    }
  }
}

class Control : public LaneTest {
 protected:
  // The fake starts out open, and the caller keeps a pointer to the channel in the lane's slot to
  // read what was sent.
  std::shared_ptr<testing::FakeDataChannel> open_ctl(std::size_t lane) {
    auto channel = std::make_shared<testing::FakeDataChannel>("ctl");
    h.lanes->control.put(lane, channel);
    return channel;
  }
};

TEST_F(Control, SecondTestsTheCodeBeforeLookingForAChannel) {
  // There is no channel yet, so getting the error instead of false shows that the code is checked
  // first.
  EXPECT_EQ(h.run(phonecam_second(h.lanes, 1, "abc_short")), std::unexpected(std::string("invalid code")));
  EXPECT_EQ(h.run(phonecam_second(h.lanes, 1, kCode)), false) << "no channel on the lane";
  auto channel = open_ctl(3);
  EXPECT_EQ(h.run(phonecam_second(h.lanes, 9, kCode)), true) << "lane 9 is lane 3";
  EXPECT_EQ(channel->sent(), std::vector<std::string>{*second_msg(kCode)});
  // The right length with a bad last character, now with an open channel on the lane: the code is
  // still refused.
  EXPECT_EQ(h.run(phonecam_second(h.lanes, 3, "abc_" + kBody43.substr(1) + "+")),
            std::unexpected(std::string("invalid code")));
}

TEST_F(Control, SendIsFalseOnAChannelNotOpenOrAFailedSend) {
  auto channel = open_ctl(0);
  // The fake would record a text in any state, so a false here comes from the state check in
  // `imp::send`.
  for (ReadyState state : {ReadyState::Connecting, ReadyState::Closing, ReadyState::Closed}) {
    channel->set_state(state);
    EXPECT_FALSE(h.run(imp::send(h.lanes, 0, "x")));
  }
  // Open again, so the scripted error is the only cause left for the next false.
  channel->set_state(ReadyState::Open);
  channel->fail_sends("gone");
  EXPECT_FALSE(h.run(imp::send(h.lanes, 0, "x")));
  EXPECT_TRUE(channel->sent().empty());
}

// The compose loop's record of a full-screen phone picture of the output's size.
player::compose::Shown full_screen() {
  player::compose::Shown shown;
  shown.width = 1080;
  shown.height = 1920;
  // A quarter is cut from each side, so a tap at 0,0 that goes through the crop lands at 0.25,0.25
  // of the picture, as the tile case below expects.
  shown.look.crop = {2500, 2500, 2500, 2500};  // the tile's own cut; the window shown is the whole picture
  return shown;
}

TEST_F(Control, FocusMapsTheTapIntoTheSelectedPhonesPicture) {
  auto lane0 = open_ctl(0);
  auto lane2 = open_ctl(2);
  struct Case {
    const char* name;
    std::optional<std::string> camera;
    std::optional<player::compose::Shown> shown;
    double x, y;
    std::optional<bool> tile;
    bool sent;
    std::shared_ptr<testing::FakeDataChannel> on;
    const char* message;
  };
  // An unset `tile` and a false one both map through the whole picture, so 0.25,0.75 arrives
  // unchanged. The range is half open: 0 is inside, while 1.0 already counts as outside and sends
  // nothing. "phone2" would be lane 1, which was given no channel.
  const Case cases[] = {
      {"phone is lane 0", "phone", full_screen(), 0.123456, 0.5, std::nullopt, true, lane0,
       R"({"type":"focus","x":0.1235,"y":0.5})"},
      {"phone3 is lane 2", "phone3", full_screen(), 0.25, 0.75, false, true, lane2,
       R"({"type":"focus","x":0.25,"y":0.75})"},
      {"the tile maps through the crop alone", "phone", full_screen(), 0, 0, true, true, lane0,
       R"({"type":"focus","x":0.25,"y":0.25})"},
      {"a webcam", "usb-cam-1", full_screen(), 0.5, 0.5, std::nullopt, false, nullptr, nullptr},
      {"no camera selected", std::nullopt, full_screen(), 0.5, 0.5, std::nullopt, false, nullptr, nullptr},
      {"nothing shown yet", "phone", std::nullopt, 0.5, 0.5, std::nullopt, false, nullptr, nullptr},
      {"a tap outside the tile", "phone", full_screen(), 1.0, 0.5, std::nullopt, false, nullptr, nullptr},
      {"phone2 has no channel", "phone2", full_screen(), 0.5, 0.5, std::nullopt, false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The fakes keep their messages across the cases, so each case is judged by growth and by the
    // last message, not by the whole list.
    const auto before0 = lane0->sent().size(), before2 = lane2->sent().size();
    EXPECT_EQ(h.run(phonecam_focus(h.lanes, c.camera, c.shown, c.x, c.y, c.tile)), c.sent) << c.name;
    if (c.on) {
      ASSERT_FALSE(c.on->sent().empty());
      EXPECT_EQ(c.on->sent().back(), c.message) << c.name;
    }
    // Both lanes are added up, so a message that also went to the other lane, or one sent despite
    // a false result, is caught.
    EXPECT_EQ(lane0->sent().size() + lane2->sent().size(), before0 + before2 + (c.sent ? 1 : 0)) << c.name;
  }
}

}  // namespace
}  // namespace phonecam_rtc
