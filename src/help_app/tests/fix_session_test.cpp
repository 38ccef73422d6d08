#include <fstream>

#include "help_app/commands.hpp"
#include "error_of.hpp"
#include "link_fixture.hpp"
#include "test_support/log_lines.hpp"

namespace help_app::testing {
namespace {

class FixSession : public LinkTest {
 protected:
  void SetUp() override {
    std::ofstream(dir.path() / "mixer.json") << R"({"music": {"level": 10, "muted": false}})";
  }
  std::string level() {
    std::ifstream in(dir.path() / "mixer.json");
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::to_text(*json::find(json::parse(body).value(), {"music", "level"}));
  }
  // A fix session offered, challenged and started.
  void open_session() {
    report(supporter.reply("fix"));
    send({supporter.fix_offer(challenge())});
    ASSERT_TRUE(eventually([&] {
      return event_posted(R"({"sid":")" + supporter.sid + R"(","event":"started","reason":"fix"})");
    }));
  }
  std::string text_of(const std::optional<json::Value>& value) { return value ? json::to_text(*value) : "none"; }
};

TEST_F(FixSession, AChangeRunsOnlyAfterApprovalAndCanBeUndoneAfterTheEnd) {
  start();
  report(supporter.reply("fix"));
  const std::string cn = challenge();
  ASSERT_FALSE(cn.empty());
  const auto body = posted(kSignalPath).at(0);
  EXPECT_EQ(json::to_text(body), R"({"sid":")" + kSid + R"(","msg":{"t":"challenge","sid":")" + kSid + R"(","cn":")" +
                                     cn + R"("}})");
  send({supporter.fix_offer(cn)});
  ASSERT_TRUE(eventually([&] { return was_emitted(R"(help-fix-chat {"sid":")" + kSid + R"(","text":"Support is checking your setup"})"); }));
  EXPECT_EQ(polls().at(0), "/app/studio/v1/help/signal?sid=" + kSid + "&after=0&wait=25");

  send({supporter.op(1, "app.info")});
  ASSERT_TRUE(eventually([&] { return signal("res", 1).has_value(); }));
  EXPECT_NE(text_of(signal("res", 1)).find(R"("ok":true)"), std::string::npos);

  send({supporter.op(2, "app.settings.set", R"({"file":"mixer","key":"music.level","value":40})")});
  ASSERT_TRUE(eventually([&] { return was_emitted(R"(help-fix-approval {"sid":")" + kSid + R"(","n":2})"); }));
  const std::string needs_approval = R"({"t":"res","sid":")" + kSid + R"(","n":2,"ok":false,"needs":"approval"})";
  ASSERT_TRUE(eventually([&] { return text_of(signal("res", 2)) == needs_approval; }));
  EXPECT_EQ(level(), "10");

  EXPECT_EQ(commands::help_fix_approve(*app, "main"), json::Value{});
  EXPECT_EQ(error_of(commands::help_fix_approve(*app, "main")), "not allowed");
  ASSERT_TRUE(eventually([&] { return text_of(signal("res", 2)).find("takesEffect") != std::string::npos; }));
  EXPECT_EQ(text_of(signal("res", 2)),
            R"({"t":"res","sid":")" + kSid +
                R"(","n":2,"ok":true,"data":{"file":"mixer","key":"music.level","value":40,"before":10,"changed":true,"takesEffect":"now"}})");
  ASSERT_TRUE(eventually([&] {
    return was_emitted(R"(help-fix-chat {"sid":")" + kSid + R"(","text":"Changed: your music volume in Zovuzo","undo":2})");
  }));
  EXPECT_EQ(level(), "40");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "help-fix-backups"));

  send({bye()});
  ASSERT_TRUE(eventually([&] { return signal("bye").has_value(); }));
  const auto signals_before = posted(kSignalPath).size();
  EXPECT_EQ(tasks.run(commands::help_fix_undo(*app, "main", kSid, 2)), json::Value{});
  EXPECT_EQ(level(), "10");
  EXPECT_TRUE(was_emitted(R"(help-fix-chat {"sid":")" + kSid +
                          R"(","text":"Undone: your music volume in Zovuzo, back to how it was"})"));
  EXPECT_EQ(posted(kSignalPath).size(), signals_before);  // support hears nothing of the user's undo
  EXPECT_EQ(owners->calls(), (std::vector<std::string>{"reload mixer", "reload mixer"}));
}

TEST_F(FixSession, CommandsRefuseWhatTheirWindowOrStateDoesNotAllow) {
  start();
  EXPECT_EQ(error_of(commands::help_fix_decline(*app, "main")), "not allowed");  // nothing held
  EXPECT_EQ(error_of(tasks.run(commands::help_fix_undo(*app, "pop-chat", kSid, 1))), "not allowed");
  EXPECT_EQ(error_of(tasks.run(commands::help_fix_undo(*app, "main", "no-such-session", 1))), "nothing_to_undo");
  open_session();
  send({supporter.op(1, "app.settings.set", R"({"file":"mixer","key":"music.level","value":40})")});
  ASSERT_TRUE(eventually([&] { return signal("res", 1).has_value(); }));
  EXPECT_EQ(error_of(commands::help_fix_approve(*app, "help-approve")), "not allowed");
  EXPECT_EQ(commands::help_fix_decline(*app, "main"), json::Value{});
  ASSERT_TRUE(eventually([&] { return text_of(signal("res", 1)).find("declined") != std::string::npos; }));
  EXPECT_TRUE(eventually([&] { return event_posted(R"({"sid":")" + kSid + R"(","event":"declined","reason":"fix"})"); }));
  EXPECT_EQ(level(), "10");
}

TEST_F(FixSession, AResultReadyAfterTheSessionEndedIsDropped) {
  start();
  open_session();
  send({supporter.op(1, "app.settings.set", R"({"file":"mixer","key":"music.level","value":40})")});
  ASSERT_TRUE(eventually([&] { return signal("res", 1).has_value(); }));
  // The approved operation waits on the fix-runs lock while the session ends.
  link(*app).with_fixes([&](Fixes&) {
    EXPECT_EQ(commands::help_fix_approve(*app, "main"), json::Value{});
    end(*app, "stop");
    return 0;
  });
  ASSERT_TRUE(eventually([&] { return level() == "40" && !owners->calls().empty(); }));
  ASSERT_TRUE(eventually([&] { return signal("bye").has_value(); }));
  EXPECT_FALSE(text_of(signal("res", 1)).find("takesEffect") != std::string::npos);
  EXPECT_FALSE(was_emitted(R"(help-fix-chat {"sid":")" + kSid + R"(","text":"Changed: your music volume in Zovuzo","undo":1})"));
}

TEST_F(FixSession, ExitPostsTheEndBeforeReturningEvenToAServiceThatNeverAnswers) {
  // The studio's own two seconds: a shorter wait can end before a loaded
  // machine has even sent the post.
  start();
  open_session();
  script_->hold_events = true;
  shutdown(*app);
  EXPECT_TRUE(event_posted(R"({"sid":")" + kSid + R"(","event":"ended","reason":"exit"})"));
  EXPECT_TRUE(eventually([&] { return signal("bye").has_value(); }));
  EXPECT_EQ(text_of(signal("bye")), R"({"t":"bye","sid":")" + kSid + R"(","reason":"exit"})");
  fake.release();
}

TEST_F(FixSession, ExitWithoutASessionPostsNothing) {
  start();
  shutdown(*app);
  EXPECT_TRUE(posted(kEventPath).empty());
  EXPECT_TRUE(posted(kSignalPath).empty());
}

TEST_F(FixSession, PollFailuresAreRetriedAndANewSessionPollsFromTheStart) {
  start();
  script(500, "{}");
  script(200, "");
  open_session();
  EXPECT_GE(polls().size(), 3u);
  send({bye()});
  ASSERT_TRUE(eventually([&] { return std::holds_alternative<help_session::Idle>(phase()); }));
  supporter.sid = "fedcba9876543210fedcba9876543210";
  const auto before = polls().size();
  open_session();
  const auto all = polls();
  std::optional<std::string> first_of_new;
  for (std::size_t i = before; i < all.size() && !first_of_new; ++i)
    if (all[i].find(supporter.sid) != std::string::npos) first_of_new = all[i];
  EXPECT_EQ(first_of_new, "/app/studio/v1/help/signal?sid=" + supporter.sid + "&after=0&wait=25");
}

TEST_F(FixSession, SignedOutNothingIsPolledOrPosted) {
  signed_out = true;
  start();
  report(supporter.reply("fix"));
  ASSERT_TRUE(std::holds_alternative<help_session::Challenged>(phase()));
  ASSERT_TRUE(eventually([&] { return endpoint_asked >= 4; }));
  EXPECT_TRUE(fake.seen().empty());
}

}  // namespace
}  // namespace help_app::testing
