// Notices, challenges and the context of every heartbeat.
#include "session.hpp"

namespace help_session::testing {
namespace {

class NoticeTest : public SessionTest {};

TEST_F(NoticeTest, ChallengeMessageCarriesAFreshNonce) {
  const Actions actions = core.heartbeat(t0, context(), Notice{kSid, "fix"});
  ASSERT_EQ(actions.size(), 1u);
  const json::Object& message = *std::get<Signal>(actions[0]).message.if_object();
  ASSERT_EQ(message.size(), 3u);
  EXPECT_EQ(message[0].key, "t");
  EXPECT_EQ(*message[0].value.if_string(), "challenge");
  EXPECT_EQ(*message[1].value.if_string(), kSid);
  EXPECT_EQ(message[2].key, "cn");
  EXPECT_EQ(message[2].value.if_string()->size(), 43u);
  EXPECT_TRUE(std::holds_alternative<Challenged>(core.phase()));
}

TEST_F(NoticeTest, MalformedSessionIdsAndMissingKeysAreIgnoredSilently) {
  std::string upper = kSid;
  upper[5] = 'A';
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {upper, "fix", true},
      {kSid.substr(1), "fix", true},
      {kSid.substr(1) + "g", "fix", true},
      {kSid, "view", false},  // the default build: no desk key
  };
  for (const auto& [sid, kind, with_desk] : cases) {
    EXPECT_TRUE(core.heartbeat(t0, context(with_desk), Notice{sid, kind}).empty()) << sid << ' ' << kind;
    EXPECT_TRUE(std::holds_alternative<Idle>(core.phase()));
  }
  Ctx desk_only = context(true);
  desk_only.fix_keys.clear();
  EXPECT_TRUE(core.heartbeat(t0, desk_only, Notice{kSid, "fix"}).empty());
  EXPECT_EQ(describe(core.heartbeat(t0, context(), Notice{kSid, "control"})),
            (Lines{"Log help: notice ignored in this state"}));
}

TEST_F(NoticeTest, OpenChallengeStandsForSixtySeconds) {
  const std::string first = notice(t0, "fix");
  EXPECT_TRUE(core.heartbeat(at(59.9s), context(), Notice{kOtherSid, "fix"}).empty());
  const std::string second = notice(at(60s), "fix", false, kOtherSid);
  EXPECT_NE(first, second);
  EXPECT_EQ(std::get<Challenged>(core.phase()).sid, kOtherSid);
}

TEST_F(NoticeTest, ChallengeExpiresOnTheTick) {
  notice(t0, "fix");
  EXPECT_TRUE(core.tick(at(59.9s)).empty());
  EXPECT_EQ(describe(core.tick(at(60s))), (Lines{"Log help: challenge expired"}));
  EXPECT_TRUE(std::holds_alternative<Idle>(core.phase()));
}

TEST_F(NoticeTest, NoRandomnessNoChallenge) {
  Core starved([](std::span<std::uint8_t, 32>) { return false; });
  EXPECT_EQ(describe(starved.heartbeat(t0, context(), Notice{kSid, "fix"})),
            (Lines{"Log help: no randomness for a challenge"}));
  EXPECT_TRUE(std::holds_alternative<Idle>(starved.phase()));
}

TEST_F(NoticeTest, ContextChangesEndTheSession) {
  const Lines fix_end = {"Signal {\"t\":\"bye\",\"sid\":\"S\",\"reason\":\"REASON\"}",
                         "Emit help-fix-chat {\"sid\":\"S\",\"text\":\"Support finished checking\"}",
                         "Emit help-fix-ended {\"sid\":\"S\",\"reason\":\"REASON\"}", "Event S ended REASON"};
  const std::vector<std::tuple<std::string, std::function<void(Ctx&)>, std::string>> cases = {
      {"remote help off", [](Ctx& c) { c.remote_on = false; }, "off"},
      {"no keys", [](Ctx& c) { c.fix_keys.clear(); }, "off"},
      {"no user id", [](Ctx& c) { c.uid.reset(); }, "off"},
      {"no device id", [](Ctx& c) { c.dev.reset(); }, "off"},
      {"chat closed", [](Ctx& c) { c.chat_open = false; }, "chat"},
      {"another user", [](Ctx& c) { c.uid = "u2"; }, "account"},
      {"another device", [](Ctx& c) { c.dev = dev_of("other"); }, "account"},
  };
  for (const auto& [name, change, reason] : cases) {
    SCOPED_TRACE(name);
    start_fix(t0);
    Ctx ctx = context();
    change(ctx);
    Lines expected;
    for (std::string line : fix_end) {
      for (std::size_t i; (i = line.find("REASON")) != std::string::npos;) line.replace(i, 6, reason);
      expected.push_back(line);
    }
    EXPECT_EQ(describe(core.heartbeat(at(1s), ctx, std::nullopt)), expected);
    EXPECT_TRUE(std::holds_alternative<Idle>(core.phase()));
  }
}

TEST_F(NoticeTest, ChallengeEndsWithItsEventWhenTheUserSignsOut) {
  notice(t0, "fix");
  Ctx signed_out = context();
  signed_out.uid.reset();
  EXPECT_EQ(describe(core.heartbeat(at(1s), signed_out, std::nullopt)), (Lines{"Event S ended off"}));
}

TEST_F(NoticeTest, NoticeDuringAFixSessionAndByeOnTheSignalChannel) {
  start_fix(t0);
  EXPECT_EQ(describe(core.heartbeat(at(1s), context(), Notice{kOtherSid, "fix"})),
            (Lines{"Log help: notice ignored in this state"}));
  json::Object bye;
  bye.set("t", "bye");
  bye.set("sid", "anything");
  EXPECT_EQ(describe(core.signal(at(2s), bye)).back(), "Event S ended bye");
  EXPECT_TRUE(core.signal(at(3s), bye).empty());
}

}  // namespace
}  // namespace help_session::testing
