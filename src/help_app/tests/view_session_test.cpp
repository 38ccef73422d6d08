#include <algorithm>

#include "help_app/commands.hpp"
#include "help_app/windows.hpp"
#include "error_of.hpp"
#include "link_fixture.hpp"
#include "test_support/log_lines.hpp"

namespace help_app::testing {
namespace {

namespace hs = help_session;

class ViewSession : public LinkTest {
 protected:
  // A view session offered with a desk key, waiting for the user.
  void offer_view() {
    report(supporter.reply("view"));
    send({supporter.view_offer(challenge())});
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<hs::Asking>(phase()); }));
    // The window opens once the core's lock is released.
    ASSERT_TRUE(eventually([&] { return windows->exists(kApproveWindow); }));
  }
  std::string reason_posted(std::string_view event) {
    for (const auto& body : posted(kEventPath)) {
      const json::Object& object = *body.if_object();
      if (object.find("event")->if_string()->view() != event) continue;
      const json::Value* reason = object.find("reason");
      return reason ? std::string(reason->if_string()->view()) : "-";
    }
    return "none";
  }
  void desk() {
    start([this](Parts& parts) { parts.desk_key = supporter.desk.pub; });
  }
  // The window `label` closed by the app with `close` and asked for again
  // with `open` while it still stands; then its late destroy, and the user
  // closing the new one.
  void ask_while_closing(std::string_view label, const hs::Action& close, const hs::Action& open) {
    const auto made = [&] {
      return std::ranges::count_if(windows->made, [&](const auto& config) { return config.label == label; });
    };
    const std::size_t phase_before = phase().index();
    ASSERT_EQ(made(), 1);
    windows->close_later = true;
    run(*app, {close});
    run(*app, {open});
    EXPECT_EQ(made(), 1);
    windows->vanish(label);
    on_destroyed(*app, label);
    EXPECT_EQ(made(), 2);
    EXPECT_EQ(phase().index(), phase_before);
    windows->vanish(label);
    on_destroyed(*app, label);
  }
  std::string candidate(int i) { return R"({"candidate":"c)" + std::to_string(i) + R"("})"; }
  void ice(int i) { apply(*app, hs::Ice{json::parse(candidate(i)).value()}); }
};

TEST_F(ViewSession, WithoutMediaAnApprovedViewFails) {
  start([this](Parts& parts) {
    parts.desk_key = supporter.desk.pub;
    parts.media = std::make_shared<help_app::media::NoMedia>();
  });
  test_support::LogLines logged;
  offer_view();
  ASSERT_EQ(windows->made.size(), 1u);
  EXPECT_EQ(windows->made[0].label, "help-approve");
  EXPECT_EQ(commands::help_approve(*app, "help-approve"), json::Value{});
  ASSERT_TRUE(eventually([&] { return reason_posted("failed") == "media"; }));
  EXPECT_NE(logged.take().find("help: media failed: media not available\n"), std::string::npos);
  EXPECT_TRUE(std::holds_alternative<hs::Idle>(phase()));
}

TEST_F(ViewSession, AnAskThatFailsDropsTheRestAndEndsFailed) {
  desk();
  windows->refuse = true;
  test_support::LogLines logged;
  report(supporter.reply("view"));
  send({supporter.view_offer(challenge())});
  ASSERT_TRUE(eventually([&] { return reason_posted("failed") == "dialog"; }));
  EXPECT_NE(logged.take().find("help: dialog could not start\n"), std::string::npos);
  EXPECT_TRUE(std::holds_alternative<hs::Idle>(phase()));
}

TEST_F(ViewSession, CandidatesAreHeldWhileMediaStartsAndGoOutBeforeTheAnswer) {
  desk();
  offer_view();
  ASSERT_EQ(commands::help_approve(*app, "help-approve"), json::Value{});
  ASSERT_TRUE(eventually([&] { return media->count("start") == 1; }));
  for (int i = 1; i <= 33; ++i) ice(i);
  media->let_start();
  ASSERT_TRUE(eventually([&] { return signal("answer").has_value(); }));
  std::vector<std::string> expected{"start"};
  for (int i = 1; i <= 32; ++i) expected.push_back("ice " + candidate(i));
  const auto calls = media->calls();
  EXPECT_EQ(std::vector(calls.begin(), calls.begin() + std::min(calls.size(), expected.size())), expected);
  EXPECT_EQ(json::to_text(*signal("answer")), R"({"t":"answer","sid":")" + kSid + R"(","sdp":"answer-sdp"})");
  ASSERT_TRUE(eventually([&] { return reason_posted("started") == "-"; }));
  ASSERT_TRUE(eventually([&] { return media->count("send {\"t\":\"hb\"}") > 0; }));

  ice(34);  // media on: straight to the hook
  EXPECT_EQ(media->count("ice " + candidate(34)), 1u);
  media->report(help_app::media::media_event::Candidate{json::parse(R"({"c":"local"})").value()});
  ASSERT_TRUE(eventually([&] { return signal("ice").has_value(); }));
  EXPECT_EQ(json::to_text(*signal("ice")), R"({"t":"ice","sid":")" + kSid + R"(","candidate":{"c":"local"}})");

  media->report(help_app::media::media_event::Data{R"({"t":"hb"})"});
  EXPECT_TRUE(std::holds_alternative<hs::Live>(phase()));
  media->report(help_app::media::media_event::Closed{});
  ASSERT_TRUE(eventually([&] { return reason_posted("ended") == "peer"; }));
  EXPECT_TRUE(eventually([&] { return media->count("stop") > 0; }));
  ice(35);  // media off and no list: dropped
  EXPECT_EQ(media->count("ice " + candidate(35)), 0u);
}

TEST_F(ViewSession, AControlRequestCannotStartInput) {
  desk();
  offer_view();
  media->let_start();
  ASSERT_EQ(commands::help_approve(*app, "help-approve"), json::Value{});
  ASSERT_TRUE(eventually([&] { return reason_posted("started") == "-"; }));
  test_support::LogLines logged;
  // Input while control is off is dropped without a line.
  apply(*app, hs::Input{json::parse(R"({"t":"key","code":"KeyA"})").value()});
  run(*app, {hs::StartInput{}});
  ASSERT_TRUE(eventually([&] { return reason_posted("failed") == "input"; }));
  const std::string lines = logged.take();
  EXPECT_NE(lines.find("help: input could not start\n"), std::string::npos);
  EXPECT_EQ(lines.find("help: input dropped"), std::string::npos);
}

TEST_F(ViewSession, ClosingTheApprovalWindowDeclinesWithTheQuietTime) {
  desk();
  offer_view();
  windows->vanish(kApproveWindow);  // the user closed it
  on_destroyed(*app, kApproveWindow);
  ASSERT_TRUE(eventually([&] { return reason_posted("declined") == "no"; }));
  EXPECT_TRUE(std::holds_alternative<hs::Idle>(phase()));
  // The quiet time: a new notice is not answered.
  const auto challenges = posted(kSignalPath).size();
  report(supporter.reply("view"));
  EXPECT_TRUE(std::holds_alternative<hs::Idle>(phase()));
  EXPECT_EQ(posted(kSignalPath).size(), challenges);
}

TEST_F(ViewSession, AnAskWhileTheWindowExistsOpensNothingNew) {
  desk();
  offer_view();
  ASSERT_TRUE(open(*app, kApproveWindow));
  EXPECT_EQ(windows->made.size(), 1u);
  EXPECT_EQ(link(*app).generations[0].opened(), 1u);
}

TEST_F(ViewSession, AReopenedBarIgnoresTheOldBarsLateDestroy) {
  desk();
  offer_view();
  ASSERT_EQ(commands::help_approve(*app, "help-approve"), json::Value{});
  close(*app, kBarWindow);
  ASSERT_TRUE(open(*app, kBarWindow));
  on_destroyed(*app, kBarWindow);  // the old bar's, late
  EXPECT_TRUE(std::holds_alternative<hs::Live>(phase()));
  windows->vanish(kBarWindow);
  on_destroyed(*app, kBarWindow);
  ASSERT_TRUE(eventually([&] { return reason_posted("ended") == "bar"; }));
  media->let_start();
}

// The app closes a help window and asks for one again before the event loop
// has destroyed the old one: nothing new opens while it stands, its destroy
// declines or ends nothing and brings the new window, and the user closing
// that one is heard.
TEST_F(ViewSession, AnApprovalWindowAskedForWhileTheOldOneClosesOpensOnceItHasGone) {
  desk();
  offer_view();
  ask_while_closing(kApproveWindow, hs::CloseAsk{}, hs::Ask{});
  ASSERT_TRUE(eventually([&] { return reason_posted("declined") == "no"; }));
}

TEST_F(ViewSession, ABarAskedForWhileTheOldOneClosesOpensOnceItHasGone) {
  desk();
  offer_view();
  ASSERT_EQ(commands::help_approve(*app, "help-approve"), json::Value{});
  ask_while_closing(kBarWindow, hs::CloseBar{}, hs::Bar{});
  ASSERT_TRUE(eventually([&] { return reason_posted("ended") == "bar"; }));
  media->let_start();
}

// The studio's main window goes while support waits for an answer and the bar
// stands: both help windows close, their going declines or ends nothing (the
// exit ends the session), and no help window opens again, so none can keep
// the studio running without its main window.
TEST_F(ViewSession, WhenTheMainWindowGoesTheHelpWindowsCloseAndNoneOpensAgain) {
  desk();
  offer_view();
  ASSERT_TRUE(open(*app, kBarWindow));
  ASSERT_EQ(windows->made.size(), 2u);
  close_for_exit(*app);
  EXPECT_FALSE(windows->exists(kApproveWindow));
  EXPECT_FALSE(windows->exists(kBarWindow));
  on_destroyed(*app, kApproveWindow);
  on_destroyed(*app, kBarWindow);
  EXPECT_TRUE(std::holds_alternative<hs::Asking>(phase()));
  EXPECT_EQ(reason_posted("declined"), "none");
  EXPECT_EQ(reason_posted("ended"), "none");

  for (const hs::Action& again : {hs::Action(hs::Ask{}), hs::Action(hs::Bar{})}) run(*app, {again});
  EXPECT_TRUE(open(*app, kApproveWindow));
  EXPECT_EQ(windows->made.size(), 2u);
  EXPECT_FALSE(windows->exists(kApproveWindow) || windows->exists(kBarWindow));
  EXPECT_TRUE(std::holds_alternative<hs::Asking>(phase()));
}

// A help window the app asked to close still stands when the main window
// goes, and an opening met it closing: once it has gone, none comes back.
TEST_F(ViewSession, AnOpeningThatWaitedForAClosingWindowIsDroppedWhenTheMainWindowGoes) {
  desk();
  offer_view();
  windows->close_later = true;
  run(*app, {hs::CloseAsk{}});
  run(*app, {hs::Ask{}});
  close_for_exit(*app);
  windows->vanish(kApproveWindow);
  on_destroyed(*app, kApproveWindow);
  EXPECT_EQ(windows->made.size(), 1u);
  EXPECT_FALSE(windows->exists(kApproveWindow));
  EXPECT_EQ(reason_posted("declined"), "none");
}

TEST_F(ViewSession, WindowCommandsAnswerOnlyTheirWindows) {
  desk();
  using commands::help_prompt;
  const auto prompt = [&](const std::string& window) { return json::to_text(*help_prompt(*app, window)); };
  EXPECT_EQ(prompt("main"), "null");
  EXPECT_EQ(prompt("help-approve"), "null");
  EXPECT_EQ(prompt("help-bar"), R"({"role":"bar","text":"Support can see your screen","yes":"Stop","no":""})");
  offer_view();
  EXPECT_EQ(prompt("help-approve"),
            R"({"role":"ask","text":"Support wants to see your screen and app activity.","yes":"Show my screen","no":"No"})");
  EXPECT_EQ(error_of(commands::help_approve(*app, "help-bar")), "not allowed");
  EXPECT_EQ(error_of(commands::help_decline(*app, "help-bar")), "not allowed");
  EXPECT_EQ(error_of(commands::help_stop(*app, "help-approve")), "not allowed");
  EXPECT_TRUE(std::holds_alternative<hs::Asking>(phase()));
  EXPECT_EQ(commands::help_decline(*app, "help-approve"), json::Value{});
  EXPECT_TRUE(std::holds_alternative<hs::Idle>(phase()));
}

TEST_F(ViewSession, TheHelpWindowsAreMadeAsTheirTableSays) {
  desk();
  windows->monitor = shell::Monitor{"", 0, 0, 1920, 1080, 2.0};
  offer_view();
  media->let_start();
  ASSERT_EQ(commands::help_approve(*app, "help-approve"), json::Value{});
  ASSERT_EQ(windows->made.size(), 2u);
  const auto& ask = windows->made[0];
  const auto& bar = windows->made[1];
  for (const auto& made : windows->made) {
    EXPECT_EQ(made.page, "help.html");
    EXPECT_EQ(made.title, "Zarnell Zovuzo support");
    EXPECT_FALSE(made.resizable || made.minimizable || made.maximizable);
    EXPECT_TRUE(made.always_on_top && made.centered && made.focus && made.visible);
  }
  EXPECT_EQ(std::tuple(ask.label, ask.width, ask.height, ask.decorations), std::tuple("help-approve", 520, 220, true));
  EXPECT_EQ(std::tuple(bar.label, bar.width, bar.height, bar.decorations), std::tuple("help-bar", 460, 64, false));
  EXPECT_EQ(windows->moves, std::vector<std::string>{"help-bar 500,12"});
  EXPECT_EQ(commands::help_stop(*app, "help-bar"), json::Value{});
  ASSERT_TRUE(eventually([&] { return reason_posted("ended") == "stop"; }));
}

}  // namespace
}  // namespace help_app::testing
