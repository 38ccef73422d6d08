/*
 * Checks how a command gets from a page to its router and how exactly one reply gets back. Sink
 * stands at the page's end and collects the replies that an Answer passes to its callback. The
 * first tests use Answer alone, including its destruction without a reply and a race between
 * threads. The Dispatch tests send messages through the permission check and a small router
 * written as a lambda.
 */
#include "shell/command.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace shell {
namespace {

// Collects what the shell would send to the page.
struct Sink {
  std::vector<Reply> replies;
  // The callback keeps a pointer to this sink, so the sink must outlive its answers.
  std::shared_ptr<Answer> answer() {
    return std::make_shared<Answer>([this](Reply reply) { replies.push_back(std::move(reply)); });
  }
};

TEST(Answer, AnswersOnceWhateverComesAfter) {
  Sink sink;
  auto answer = sink.answer();
  EXPECT_TRUE(answer->resolve_json("{\"a\":1}"));
  EXPECT_FALSE(answer->resolve_bytes({1, 2}));
  EXPECT_FALSE(answer->reject("\"late\""));
  // Destroying the answer here lets the count below also catch a second reply sent from its
  // destructor.
  answer.reset();
  ASSERT_EQ(sink.replies.size(), 1u);
  EXPECT_EQ(std::get<JsonAnswer>(sink.replies[0]).text, "{\"a\":1}");
}

TEST(Answer, DroppedWithoutReplyRejectsTheCall) {
  Sink sink;
  // This drops the only reference, so the rejection has to come from the destructor.
  sink.answer().reset();
  ASSERT_EQ(sink.replies.size(), 1u);
  const auto& failure = std::get<Failure>(sink.replies[0]);
  EXPECT_EQ(failure.status, 500);
  EXPECT_EQ(failure.json, "\"command ended without an answer\"");
}

TEST(Answer, FailureStatusIsAlwaysAnError) {
  // Among these samples 400 and 503 pass through, while 200, 302 and 600 lie outside the error
  // range and become 500.
  for (const auto& [given, sent] : std::vector<std::pair<int, int>>{{200, 500}, {302, 500}, {400, 400}, {503, 503}, {600, 500}}) {
    Sink sink;
    sink.answer()->reject("\"x\"", given);
    EXPECT_EQ(std::get<Failure>(sink.replies.at(0)).status, sent) << given;
  }
}

TEST(Answer, RacingRepliesDeliverExactlyOne) {
  std::atomic<int> delivered = 0;
  auto answer = std::make_shared<Answer>([&](Reply) { ++delivered; });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { answer->resolve_json("null"); });
  for (auto& thread : threads) thread.join();
  // Done after the joins and before the count, so a stray reply on destruction would be counted
  // too.
  answer.reset();
  EXPECT_EQ(delivered.load(), 1);
}

// A permission table in the shape the router's table has: some commands for
// "main" only, the rest for every window.
struct MainOnly : CommandPermissions {
  // The transparent comparison lets a string_view be looked up without building a string.
  std::set<std::string, std::less<>> main_only{"show_event", "phonecam_frame"};
  bool allowed(std::string_view command, std::string_view window) const override {
    return !main_only.contains(command) || window == "main";
  }
};

struct DispatchCase {
  std::string command;
  std::string window;
  bool known;           // whether the router knows the command
  bool reaches_router;  // expected
  // Empty means a JSON answer is expected; the status is then not compared.
  std::string rejection;
  int status;
};

TEST(Dispatch, PermissionsThenRouter) {
  const std::vector<DispatchCase> cases{
      {"show_event", "pop-chat", true, false, "\"Command show_event not allowed by ACL\"", 403},
      {"show_event", "main", true, true, "", 0},
      {"popout_list", "pop-chat", true, true, "", 0},
      {"no_such_cmd", "main", false, true, "\"Command no_such_cmd not found\"", 404},
  };
  const MainOnly permissions;
  for (const auto& c : cases) {
    Sink sink;
    std::vector<CommandMessage> routed;
    dispatch(&permissions,
             [&](CommandMessage message) {
               // False tells dispatch that the command is unknown, and the table expects dispatch
               // itself to answer with 404.
               if (!c.known) return false;
               routed.push_back(std::move(message));
               routed.back().answer->resolve_json("null");
               return true;
             },
             CommandMessage{c.command, JsonBody{"{}"}, c.window, sink.answer()});
    // An unknown command is never stored in routed, so c.known has to stand in for it.
    EXPECT_EQ(!routed.empty() || !c.known, c.reaches_router) << c.command << " from " << c.window;
    if (!routed.empty()) {
      EXPECT_EQ(routed[0].window, c.window);
      EXPECT_EQ(routed[0].name, c.command);
    }
    ASSERT_EQ(sink.replies.size(), 1u) << c.command;
    if (c.rejection.empty()) {
      EXPECT_TRUE(std::holds_alternative<JsonAnswer>(sink.replies[0]));
    } else {
      const auto& failure = std::get<Failure>(sink.replies[0]);
      EXPECT_EQ(failure.json, c.rejection);
      EXPECT_EQ(failure.status, c.status);
    }
  }
}

TEST(Dispatch, RawBodyPassesUnchanged) {
  Sink sink;
  // The bytes 0 and 255 would show any treatment of the body as text.
  RawBody raw{{0, 255, 7}, {{"X-Seq", "5"}}};
  std::optional<CommandMessage> seen;
  // Without a permission table the command still reaches the router.
  dispatch(nullptr, [&](CommandMessage message) { seen = std::move(message); return true; },
           CommandMessage{"phonecam_frame", raw, "main", sink.answer()});
  ASSERT_TRUE(seen);
  const auto& body = std::get<RawBody>(seen->body);
  EXPECT_EQ(body.bytes, raw.bytes);
  ASSERT_EQ(body.headers.size(), 1u);
  EXPECT_EQ(body.headers[0].value, "5");
}

}  // namespace
}  // namespace shell
