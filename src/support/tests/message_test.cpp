#include "support/message.hpp"

#include <gtest/gtest.h>

#include "api/http.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace support {
namespace {

json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

constexpr std::string_view kLink = "https://zarnell.app/api/chat/image/abc-123";

TEST(ReadMessage, TakesWhatThePageCanShow) {
  struct Case {
    const char* what;
    std::string json;
    std::optional<Message> read;
  } cases[] = {
      {"a text of the streamer",
       R"({"id":"m1","type":"text","content":"hi","senderRole":"client","dateCreated":"2026-01-02T03:04:05Z"})",
       Message{"m1", true, "hi", "2026-01-02T03:04:05Z", std::nullopt}},
      {"archived true is dropped", R"({"id":"m1","archived":true,"content":"x"})", std::nullopt},
      {"archived \"yes\" is kept", R"({"id":"m1","archived":"yes","content":"x"})", Message{"m1", false, "x", "", {}}},
      {"a numeric id", R"({"id":42,"content":"x"})", Message{"42", false, "x", "", {}}},
      {"an empty id with a local id", R"({"id":"","localId":"l-7"})", Message{"l-7", false, "", "", {}}},
      {"an id of another type with a local id", R"({"id":true,"localId":"l-8"})", Message{"l-8", false, "", "", {}}},
      {"no identifier", R"({"content":"x"})", std::nullopt},
      {"an empty local id", R"({"localId":""})", std::nullopt},
      {"a video", R"({"id":"m1","type":"video"})", std::nullopt},
      {"no type reads as text", R"({"id":"m1","content":"x","type":3})", Message{"m1", false, "x", "", {}}},
      {"a shown picture", R"({"id":"m1","type":"image","imageUrl":")" + std::string(kLink) + R"("})",
       Message{"m1", false, "", "", std::string(kLink)}},
      {"a refused picture link", R"({"id":"m1","type":"image","imageUrl":"https://evil.example/a.png"})",
       Message{"m1", false, "Photo", "", std::nullopt}},
      {"a picture without a link", R"({"id":"m1","type":"image"})", Message{"m1", false, "Photo", "", std::nullopt}},
      {"\"Client\" is support staff", R"({"id":"m1","senderRole":"Client","dateCreated":5})",
       Message{"m1", false, "", "", {}}},
      {"not an object", R"("m1")", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(message(parsed(c.json)), c.read);
  }
}

TEST(ReadHistory, NeedsAMessagesArrayAndAWholeUnreadCount) {
  EXPECT_FALSE(history(parsed(R"({"unread":2})")));
  EXPECT_FALSE(history(parsed(R"({"messages":{}})")));

  const auto read = history(parsed(R"({"messages":[{"id":"a"},{"type":"video","id":"b"},7,{"id":"c"}],"unread":2})"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->messages.size(), 2u);
  EXPECT_EQ(read->messages[1].id, "c");
  EXPECT_EQ(read->unread, 2u);
  for (const char* odd : {R"({"messages":[],"unread":-3})", R"({"messages":[],"unread":2.5})",
                          R"({"messages":[],"unread":"4"})", R"({"messages":[]})"})
    EXPECT_EQ(history(parsed(odd))->unread, 0u) << odd;
}

TEST(ReadSent, NeedsAReadableMessage) {
  EXPECT_EQ(sent(parsed(R"({"message":{"id":"m9","content":"ok","senderRole":"client"}})"))->id, "m9");
  for (const char* bad : {R"({})", R"({"message":{"type":"video","id":"x"}})", R"([])"}) {
    const auto read = sent(parsed(bad));
    ASSERT_FALSE(read) << bad;
    EXPECT_EQ(read.error().code, "bad_response");
    EXPECT_EQ(read.error().message, "Something went wrong. Please try again.");
  }
}

TEST(ChatJson, KeysInTheirOrder) {
  const History history{{Message{"a", true, "hi", "t", std::nullopt}, Message{"b", false, "", "", std::string(kLink)}}, 3};
  EXPECT_EQ(json::to_text(to_json(history)),
            R"({"messages":[{"id":"a","mine":true,"text":"hi","at":"t","image":null},)"
            R"({"id":"b","mine":false,"text":"","at":"","image":"https://zarnell.app/api/chat/image/abc-123"}],"unread":3})");
  EXPECT_EQ(json::to_text(client()), R"({"platform":"studio-linux","appVersion":"0.1.0","os":"linux"})");
  EXPECT_TRUE(std::string_view(api::http::kUserAgent).ends_with("/0.1.0"));
}

}  // namespace
}  // namespace support
