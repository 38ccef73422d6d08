#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "chat_fixture.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "support_chat/chat.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on
namespace {

constexpr std::string_view kClient = R"("client":{"platform":"studio-linux","appVersion":"0.1.0","os":"linux"})";
constexpr std::string_view kSent = R"({"message":{"id":"m1","content":"hi","senderRole":"client"}})";

TEST_F(ChatTest, SendsTextAndPhotoBodiesInTheirKeyOrder) {
  answer("/messages", 200, std::string(kSent));
  answer("/image", 200, R"({"message":{"localId":"l1","type":"image","imageUrl":"https://evil.example/x"}})");

  const auto text = run(support_send(chat, "  hello there \n"));
  ASSERT_TRUE(text) << text.error().code;
  EXPECT_EQ(*text, (Message{"m1", true, "hi", "", std::nullopt}));

  const std::vector<std::uint8_t> photo = {0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 2, 255};
  const auto image = run(support_send_photo(chat, photo));
  ASSERT_TRUE(image) << image.error().code;
  EXPECT_EQ(image->text, "Photo");

  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/app/studio/v1/support/messages");
  EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer device-token");
  EXPECT_EQ(seen[0].body, R"({"content":"hello there",)" + std::string(kClient) + "}");
  EXPECT_EQ(seen[1].target, "/app/studio/v1/support/image");
  EXPECT_EQ(seen[1].body, R"({"image":")" + base::base64_encode(photo) + R"(",)" + std::string(kClient) + "}");
}

TEST_F(ChatTest, ChecksComeBeforeTheTokenIsRead) {
  store->put(std::nullopt);
  struct Case {
    const char* what;
    std::expected<Message, api::ApiError> outcome;
    std::string_view code;
  };
  const std::vector<std::uint8_t> photo = {0xFF, 0xD8, 0xFF};
  Case cases[] = {
      {"blank text", run(support_send(chat, " \t ")), "bad_request"},
      {"4,001 characters", run(support_send(chat, std::string(4001, 'x'))), "bad_request"},
      {"too large", run(support_send_photo(chat, std::vector<std::uint8_t>(5'242'881, 0))), "too_large"},
      {"no photo", run(support_send_photo(chat, std::vector<std::uint8_t>{'h', 'i', '!'})), "bad_file"},
      {"a JSON body", run(support_send_photo(chat, std::nullopt)), "bad_file"},
      {"a good text, signed out", run(support_send(chat, "hi")), "signed_out"},
      {"a good photo, signed out", run(support_send_photo(chat, photo)), "signed_out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.outcome);
    EXPECT_EQ(c.outcome.error().code, c.code);
  }
  EXPECT_TRUE(fake.seen().empty());

  auto failing = std::make_shared<token_store::testing::FailingStore>();
  const Chat broken{std::make_shared<library::Zovuzo>(service, failing), chat.blocking};
  EXPECT_EQ(run(support_unread(broken)).error().code, "keychain");
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(ChatTest, RepliesAreReadOrRefused) {
  answer("", 200, R"({"messages":[{"id":1,"content":"a"},{"id":"x","type":"video"}],"unread":-3})");
  answer("/read", 200, "");
  answer("/unread", 200, R"({"unread":4})");
  const auto history = run(support_history(chat));
  ASSERT_TRUE(history);
  EXPECT_EQ(history->messages.size(), 1u);
  EXPECT_EQ(history->unread, 0u);
  EXPECT_EQ(fake.seen().back().target, "/app/studio/v1/support?limit=50");

  const auto read = run(support_read(chat));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, "bad_response");
  EXPECT_EQ(fake.seen().back().method, "POST");

  EXPECT_EQ(run(support_unread(chat)), 4u);

  answer("", 200, R"({"unread":1})");
  EXPECT_EQ(run(support_history(chat)).error().code, "bad_response");
  answer("/messages", 200, R"({"ok":true})");
  EXPECT_EQ(run(support_send(chat, "hi")).error().code, "bad_response");
  answer("/unread", 503, R"({"error":"later"})");
  const auto failed = run(support_unread(chat));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().status, 503);
}

}  // namespace
}  // namespace support_chat