#include <gtest/gtest.h>

#include "help_app/wire.hpp"
#include "help_session/accept.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "json_text.hpp"

namespace help_app {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }
using testing::text;

struct ReplyCase {
  const char* name;
  std::optional<std::string> reply;
  std::string token;
  bool remote_on;
  std::optional<std::string> uid;
  std::optional<std::string> notice;  // "sid kind"
  bool dev;
};

TEST(ReadReply, ReadsTheSwitchTheUserAndTheNoticeExactly) {
  const std::string uid64(64, 'u');
  const std::string uid65(65, 'u');
  const std::vector<ReplyCase> cases = {
      {"all", R"({"remoteHelp":"on","help":{"sid":"s1","kind":"fix"},"you":{"uid":"u1"}})", "tok", true, "u1",
       "s1 fix", true},
      {"upper-case switch", R"({"remoteHelp":"ON"})", "tok", false, {}, {}, true},
      {"no switch", R"({"you":{"uid":"u1"}})", "tok", false, "u1", {}, true},
      {"numeric sid", R"({"remoteHelp":"on","help":{"sid":5,"kind":"fix"}})", "tok", true, {}, {}, true},
      {"no kind", R"({"remoteHelp":"on","help":{"sid":"s1"}})", "tok", true, {}, {}, true},
      {"kind passed on unchecked", R"({"help":{"sid":"s1","kind":"other"}})", "tok", false, {}, "s1 other", true},
      {"empty uid", R"({"you":{"uid":""}})", "tok", false, {}, {}, true},
      {"uid of 64 bytes", R"({"you":{"uid":")" + uid64 + R"("}})", "tok", false, uid64, {}, true},
      {"uid of 65 bytes", R"({"you":{"uid":")" + uid65 + R"("}})", "tok", false, {}, {}, true},
      {"numeric uid", R"({"you":{"uid":7}})", "tok", false, {}, {}, true},
      {"empty token", R"({"remoteHelp":"on"})", "", true, {}, {}, false},
      {"no reply", std::nullopt, "tok", false, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = c.reply ? std::optional(parse(*c.reply)) : std::nullopt;
    const ReplyRead read = read_reply(reply, true, c.token, key_lists(std::nullopt, help_proto::PublicKey{1}));
    EXPECT_EQ(read.ctx.remote_on, c.remote_on);
    EXPECT_EQ(read.ctx.uid, c.uid);
    EXPECT_TRUE(read.ctx.chat_open);
    EXPECT_EQ(read.ctx.dev, c.dev ? std::optional(help_session::dev_of(c.token)) : std::nullopt);
    EXPECT_EQ(read.notice ? std::optional(read.notice->sid + " " + read.notice->kind) : std::nullopt, c.notice);
    EXPECT_TRUE(read.ctx.desk_keys.empty());
    EXPECT_EQ(read.ctx.fix_keys.size(), 1u);
  }
}

TEST(KeyLists, HoldTheGivenKeysOrNothing) {
  const help_proto::PublicKey desk{1}, fix{2};
  EXPECT_TRUE(key_lists(std::nullopt, std::nullopt).desk.empty());
  EXPECT_TRUE(key_lists(std::nullopt, std::nullopt).fix.empty());
  const auto both = key_lists(desk, fix);
  EXPECT_EQ(both.desk, std::vector{desk});
  EXPECT_EQ(both.fix, std::vector{fix});
}

struct PickCase {
  const char* name;
  const char* reply;
  std::vector<std::string> messages;
  std::uint64_t after;
};

TEST(Messages, PicksNewerMessagesInArrayOrder) {
  const std::vector<PickCase> cases = {
      {"no messages", R"({"seq":7,"msgs":[]})", {}, 7},
      {"kept in array order", R"({"msgs":[{"seq":5,"msg":{"a":5}},{"seq":4,"msg":{"a":4}}]})", {R"({"a":5})", R"({"a":4})"},
       5},
      {"not newer", R"({"msgs":[{"seq":3,"msg":{"a":3}}]})", {}, 3},
      {"negative", R"({"msgs":[{"seq":-1,"msg":{"a":1}}]})", {}, 3},
      {"fraction", R"({"msgs":[{"seq":2.5,"msg":{"a":1}}]})", {}, 3},
      {"no seq", R"({"msgs":[{"msg":{"a":1}}]})", {}, 3},
      {"text message moves after", R"({"msgs":[{"seq":6,"msg":"text"}]})", {}, 6},
      {"seq below after keeps after", R"({"seq":1,"msgs":[]})", {}, 3},
      {"negative seq", R"({"seq":-9,"msgs":[]})", {}, 3},
      {"msgs not a list", R"({"seq":4,"msgs":{}})", {}, 4},
      {"compared with the given after", R"({"seq":9,"msgs":[{"seq":5,"msg":{"a":5}}]})", {R"({"a":5})"}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picked picked = messages(parse(c.reply), 3);
    std::vector<std::string> texts;
    for (const auto& m : picked.messages) texts.push_back(text(m));
    EXPECT_EQ(texts, c.messages);
    EXPECT_EQ(picked.after, c.after);
  }
}

TEST(Bodies, KeepTheirMemberOrder) {
  EXPECT_EQ(text(event_body("s1", "ended", "exit")), R"({"sid":"s1","event":"ended","reason":"exit"})");
  EXPECT_EQ(text(event_body("s1", "started", std::nullopt)), R"({"sid":"s1","event":"started"})");
  EXPECT_EQ(text(signal_body(parse(R"({"t":"bye","sid":"s1"})"))), R"({"sid":"s1","msg":{"t":"bye","sid":"s1"}})");
  EXPECT_EQ(text(signal_body(parse(R"({"t":"x","sid":4})"))), R"({"sid":4,"msg":{"t":"x","sid":4}})");
  EXPECT_EQ(text(signal_body(parse(R"({"t":"x"})"))), R"({"sid":null,"msg":{"t":"x"}})");
  EXPECT_EQ(poll_path("abc", 12), "/app/studio/v1/help/signal?sid=abc&after=12&wait=25");
}

}  // namespace
}  // namespace help_app
