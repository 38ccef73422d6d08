// The router's mechanism on a small table of its own: name matching, argument
// decoding and its failure texts, state lookup, answers, and tasks.
#include "router/router.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/text.hpp"
#include "router/testing/call_helpers.hpp"
#include "router/permissions.hpp"
#include "shell/runtime.hpp"

namespace router {
namespace {

using namespace router::kinds;
using testing::quoted;
using testing::send;

// State found by its type through the `state` source. FailureTexts leaves it unregistered on
// purpose, and RegisteredStateIsHandedToTheHandler registers it.
struct Counter {
  int value = 0;
};

// What the handlers of the test table saw.
struct Seen {
  std::optional<std::string> mic;
  // Needed beside `mic`, because an empty `mic` alone could mean either an absent argument or a
  // handler that did not run.
  bool mic_called = false;
  // Atomic because `meet` runs on the runtime and changes these from tasks that may overlap.
  std::atomic<int> in_flight{0};
  std::atomic<int> peak{0};
};
// The handlers in the table capture nothing, so they reach the current test's record through this
// pointer. It is set for the length of one test by the fixture.
Seen* g_seen = nullptr;

// Proves that two tasks overlap. Each call records how many are running and then waits for the
// highest count to reach two. If tasks ran one after the other, the first would give up waiting
// and answer with the peak still at one.
Task meet(std::string id) {
  // Each call waits until both calls are running before it answers.
  const int now = ++g_seen->in_flight;
  int peak = g_seen->peak.load();
  // Raises the peak to `now` without losing a higher value stored by another task. With `now` 2
  // and the peak at 1, the exchange stores 2. If the exchange fails, `peak` is reloaded, and the
  // loop ends once it is no longer below `now`.
  while (now > peak && !g_seen->peak.compare_exchange_weak(peak, now)) {
  }
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  // The loop watches the peak and not in_flight, since the peak does not fall again when the other
  // call leaves first. The bound of 2000 rounds of one millisecond lets a lone call end, and the
  // timer is awaited so that no runtime thread is blocked meanwhile.
  for (int i = 0; i < 2000 && g_seen->peak.load() < 2; ++i) {
    timer.expires_after(std::chrono::milliseconds(1));
    co_await timer.async_wait(boost::asio::use_awaitable);
  }
  --g_seen->in_flight;
  co_return Output{json::Value(id)};
}

// Sends `count` one-byte messages, 1 to `count`, then ends.
boost::asio::awaitable<void> count_to(std::uint8_t count, shell::MessageStream& messages) {
  // A refused send means that nobody takes the messages any more, so the feed ends early.
  for (std::uint8_t n = 1; n <= count; ++n)
    if (!messages.send(std::vector<std::uint8_t>{n})) co_return;
}

// The answer carries a function that makes the feed, not the feed itself. `count` is captured by
// value because this coroutine may have ended when the function is called.
Task counted_stream(std::uint8_t count) {
  co_return Output{Stream{[count](shell::MessageStream& messages) { return count_to(count, messages); }}};
}

// One small command for each behaviour under test. The names and argument keys appear word for
// word in the expected failure texts, so changing one here means changing it there.
std::vector<Command> test_table() {
  std::vector<Command> t;
  t.push_back(main_command(
      "set_mic", Windows::App,
      [](std::optional<std::string> mic) -> Result {
        g_seen->mic = std::move(mic);
        g_seen->mic_called = true;
        return null_answer();
      },
      opt<Text>("mic")));
  t.push_back(main_command(
      "set_flag", Windows::App, [](bool) -> Result { return null_answer(); }, arg<Bool>("on")));
  // The one-byte argument gives the range failures their limits: 255 passes, while 300 and -1 are
  // refused.
  t.push_back(main_command(
      "volume_of", Windows::App, [](std::uint8_t v) -> Result { return Output{json::Value(v)}; }, arg<U8>("volume")));
  // Returns the count after adding one, so two calls on the same object answer 1 and 2.
  t.push_back(main_command(
      "counter", Windows::App, [](std::shared_ptr<Counter> c) -> Result { return Output{json::Value(++c->value)}; },
      state<Counter>("counter")));
  // Answers bytes instead of JSON, to show that the two reach the page in different forms.
  t.push_back(main_command(
      "bytes_of", Windows::App, [](std::string text) -> Result { return Output{Bytes(text.begin(), text.end())}; },
      arg<Text>("text")));
  // An API error travels as an object with status, code and message; refuses_text below shows the
  // plain text form, with quotes in it that have to be escaped.
  t.push_back(main_command(
      "refuses", Windows::App,
      []() -> Result { return std::unexpected(Failure(api::ApiError::local("nope", "No."))); }));
  t.push_back(main_command(
      "refuses_text", Windows::App,
      []() -> Result { return std::unexpected(Failure(std::string("plain \"text\""))); }));
  // The argument is still decoded before the placeholder handler answers, which is why two_args
  // can test argument failures with the same handler.
  t.push_back(main_command("unbuilt", Windows::App, not_built_yet, arg<Text>("path")));
  t.push_back(task_command(
      "meet_up", Windows::App,
      [](std::string id) { return meet(std::move(id)); }, arg<Text>("id")));
  t.push_back(task_command("task_arg", Windows::App, not_built_yet, arg<Text>("section")));
  t.push_back(task_command("count_stream", Windows::App, [] { return counted_stream(3); }));
  // A stream from a main command: the handler returns it without complaint, and the refusal comes
  // from the router.
  t.push_back(main_command("main_stream", Windows::App, []() -> Result {
    return Output{Stream{[](shell::MessageStream& messages) { return count_to(1, messages); }}};
  }));
  t.push_back(main_command("only_main", Windows::Main, not_built_yet));
  // `second` takes any JSON value, so a failure there comes from parsing the body and not from a
  // type mismatch.
  t.push_back(main_command("two_args", Windows::App, not_built_yet, arg<Text>("first"), arg<Json>("second")));
  t.push_back(main_command(
      "echo_value", Windows::App,
      [](json::Value value) -> Result { return Output{std::move(value)}; }, arg<Json>("value")));
  return t;
}

// Member order matters: the router is built from the table, and the host from the registry and the
// runtime, so each must be declared after what it uses.
class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override { g_seen = &seen; }
  void TearDown() override {
    // The runtime is stopped first, so that no task is still running when the pointer it reads is
    // cleared.
    runtime.stop();
    g_seen = nullptr;
  }

  Seen seen;
  std::vector<Command> table = test_table();
  Router router{table};
  shell::StateRegistry registry;
  shell::Runtime runtime{2, 1};
  Host host{nullptr, &registry, runtime.executor()};
};

TEST_F(RouterTest, FailureTexts) {
  // With an unrelated type registered, the counter case shows that state is looked up by type and
  // not merely by the registry being non-empty.
  registry.manage(std::make_shared<int>(0));  // some other state; not the counter
  struct Case {
    const char* command;
    const char* body;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"set_flag", "{}", "invalid args `on` for command `set_flag`: command set_flag missing required key on"},
      {"set_flag", R"({"on":"yes"})",
       R"(invalid args `on` for command `set_flag`: invalid type: string "yes", expected a boolean)"},
      {"set_flag", R"({"on":null})", "invalid args `on` for command `set_flag`: invalid type: null, expected a boolean"},
      {"volume_of", R"({"volume":300})",
       "invalid args `volume` for command `volume_of`: invalid value: integer `300`, expected u8"},
      {"volume_of", R"({"volume":-1})",
       "invalid args `volume` for command `volume_of`: invalid value: integer `-1`, expected u8"},
      {"volume_of", R"({"volume":1.5})",
       "invalid args `volume` for command `volume_of`: invalid type: floating point `1.5`, expected u8"},
      {"set_mic", R"({"mic":7})", "invalid args `mic` for command `set_mic`: invalid type: integer `7`, expected a string"},
      {"set_flag", "[true]", "invalid args `on` for command `set_flag`: invalid type: sequence, expected a map"},
      {"counter", "{}", "state `counter` of command `counter` has not been registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.body);
    auto sent = send(router, host, c.command, c.body);
    EXPECT_TRUE(sent->routed);
    // A text failure reaches the page as a JSON string, so the expected text is quoted in the same
    // way before it is compared.
    EXPECT_EQ(sent->failure(), quoted(c.failure));
  }
}

TEST_F(RouterTest, RawBodyWhereJsonIsExpected) {
  testing::Sent sent;
  // The command is found and the call counts as routed; that the bytes hold no `on` shows up in
  // the reply and not in the return value.
  sent.routed = router.route(host, testing::message("set_flag", shell::RawBody{{1, 2, 3}, {}}, "main", sent));
  EXPECT_TRUE(sent.routed);
  EXPECT_EQ(sent.failure(), quoted("invalid args `on` for command `set_flag`: command set_flag expected a value for key "
                                   "on but the IPC call used a bytes payload"));
}

TEST_F(RouterTest, ABodyCutShortFailsAtTheArgumentItEndsIn) {
  auto sent = send(router, host, "set_flag", "{\"on\":");
  // Finding the text at position 0 means the failure starts with it. The parser's own wording
  // after that is left open.
  EXPECT_EQ(sent->failure().rfind("\"invalid args `on` for command `set_flag`: ", 0), 0u);
}

// A body that does not parse names the argument whose value holds the fault,
// whichever argument the command decodes first; a fault in no argument's
// value names none.
TEST_F(RouterTest, AnUnparsableBodyNamesTheArgumentAtFault) {
  // Deeper than the parser allows. The bare run fails at bracket 128; inside an object one level
  // is already used, so it fails at bracket 127.
  const std::string deep = std::string(1000, '[');
  struct Case {
    std::string body;
    std::string failure;
  };
  // The columns can be worked out by hand. In the first case 22 characters come before the
  // brackets, and 22 + 127 gives column 149. On the third line of the next case 12 come before
  // them, which gives 139. Brackets inside the text of `first` move the column to 153 but do not
  // count as nesting, and a key written with an escape is still recognised as `second`.
  const std::vector<Case> cases = {
      {R"({"first":"a","second":)" + deep,
       "invalid args `second` for command `two_args`: recursion limit exceeded at line 1 column 149"},
      {"{\n  \"first\": \"a\",\n  \"second\": " + deep,
       "invalid args `second` for command `two_args`: recursion limit exceeded at line 3 column 139"},
      {R"({"first":"]]}{[","second":)" + deep,
       "invalid args `second` for command `two_args`: recursion limit exceeded at line 1 column 153"},
      {R"({"sec\u006fnd":)" + deep,
       "invalid args `second` for command `two_args`: recursion limit exceeded at line 1 column 142"},
      {R"({"first":"a","second":[1,]})",
       "invalid args `second` for command `two_args`: trailing comma at line 1 column 26"},
      {R"({"first":"a","second":tru})",
       "invalid args `second` for command `two_args`: expected ident at line 1 column 26"},
      {R"({"first":"a\q","second":1})",
       "invalid args `first` for command `two_args`: invalid escape at line 1 column 13"},
      {R"({"first":"a" "second":1})",
       "invalid args for command `two_args`: the body does not parse: expected `,` or `}` at line 1 column 14"},
      {R"({"first":"a",,"second":1})",
       "invalid args for command `two_args`: the body does not parse: key must be a string at line 1 column 14"},
      {R"({"fi\qrst":"a"})",
       "invalid args for command `two_args`: the body does not parse: invalid escape at line 1 column 6"},
      {deep, "invalid args for command `two_args`: the body does not parse: recursion limit exceeded at line 1 column 128"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters, since the deep bodies are over a thousand long.
    SCOPED_TRACE(c.body.substr(0, 40));
    // Some bodies lack `first` altogether, yet the parse fault is what gets reported: it comes
    // before the missing key.
    EXPECT_EQ(send(router, host, "two_args", c.body)->failure(), quoted(c.failure));
  }
}

// A refusal quotes the key the page sent: whatever its bytes, the text stays
// valid UTF-8 (the page parses the answer to show it) and a long key is cut.
TEST(ArgumentFailure, QuotesAnOutsideKeyOnlyAsValidUtf8) {
  // `key` is what the page sent and `shown` is how the failure quotes it. Each invalid byte here
  // becomes one U+FFFD, except that a sequence cut short, as in the two-byte case, becomes a
  // single one.
  struct Case {
    std::string key;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"volume", "volume"},
      {"\xff\xfe", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ab\xC0\xAF" "cd", "ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd"},
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
      {std::string(64, 'k'), std::string(64, 'k')},
      {std::string(65, 'k'), std::string(64, 'k') + "\u2026"},
      {std::string(100, '\xff'), [] {
         // The limit counts characters after replacement, not bytes: 64 replacement characters
         // take 192 bytes and are all kept, and the ellipsis stands for the other 36.
         std::string cut;
         for (int i = 0; i < 64; ++i) cut += "\xEF\xBF\xBD";
         return cut + "\u2026";
       }()},
  };
  for (const Case& c : cases) {
    const std::string failure = argument_failure(c.key, "set_flag", "bad");
    EXPECT_TRUE(base::is_valid_utf8(failure));
    EXPECT_EQ(failure, "invalid args `" + c.shown + "` for command `set_flag`: bad");
  }
}

TEST_F(RouterTest, ALongKeyAtFaultIsCutInTheRefusal) {
  // The key is shown cut, but the position refers to the full body: two characters before the key,
  // 500 in it, then the quote, colon, bracket, digit and comma put the closing bracket at column
  // 508.
  const std::string body = "{\"" + std::string(500, 'k') + "\":[1,]}";
  EXPECT_EQ(send(router, host, "two_args", body)->failure(),
            quoted("invalid args `" + std::string(64, 'k') + "\u2026` for command `two_args`: trailing comma at line 1 "
                   "column 508"));
}

// Half of a surrogate pair in what the page sent (a name cut inside an
// emoji) reads as U+FFFD: the call goes through.
TEST_F(RouterTest, ALoneSurrogateInTheBodyReadsAsAReplacementCharacter) {
  // Covers both halves: a high surrogate without its partner inside a value, and a low one as a
  // whole key.
  auto sent = send(router, host, "echo_value", R"({"value":{"user":"Ann \ud83d","\udc00":1}})");
  auto got = sent->wait();
  ASSERT_TRUE(got);
  const auto* answered = std::get_if<shell::JsonAnswer>(&*got);
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(answered->text, "{\"user\":\"Ann \xEF\xBF\xBD\",\"\xEF\xBF\xBD\":1}");
}

TEST_F(RouterTest, NamesOutsideTheLengthRangeAreNeverCompared) {
  // The names have 7 and 24 characters and set the table's length range. The lookups below try one
  // character less, one more, and a name of fitting length that differs in case.
  std::vector<Command> t;
  t.push_back(main_command("app_log", Windows::App, not_built_yet));
  t.push_back(main_command("mac_camera_open_settings", Windows::App, not_built_yet));
  Router edges(t);
  EXPECT_NE(edges.find("app_log"), nullptr);
  EXPECT_NE(edges.find("mac_camera_open_settings"), nullptr);
  EXPECT_EQ(edges.find("app_lo"), nullptr);
  EXPECT_EQ(edges.find("mac_camera_open_settingsx"), nullptr);
  EXPECT_EQ(edges.find("App_log"), nullptr);
  // An unknown name makes route return false and leaves the reply to the caller, so this test does
  // not wait for one.
  auto sent = send(edges, host, "app_lo", "{}");
  EXPECT_FALSE(sent->routed);
}

TEST_F(RouterTest, UnknownAndRefusedNamesThroughTheShellsDispatch) {
  // Dispatch asks the permissions before it routes. That is why the two refusals below have the
  // shell's wording and not the router's.
  const Permissions permissions(router);
  const auto route = [&](shell::CommandMessage m) { return router.route(host, std::move(m)); };
  testing::Sent unknown;
  shell::dispatch(&permissions, route, testing::message("no_such_cmd", shell::JsonBody{"{}"}, "main", unknown));
  EXPECT_EQ(unknown.failure(), quoted("Command no_such_cmd not found"));
  testing::Sent refused;
  // The command exists but is listed for the main window, so a call from another window is refused
  // before its handler runs.
  shell::dispatch(&permissions, route, testing::message("only_main", shell::JsonBody{"{}"}, "pop-chat", refused));
  EXPECT_EQ(refused.failure(), quoted("Command only_main not allowed by ACL"));
}

TEST_F(RouterTest, OptionalArgumentsMissingOrNullAreAbsent) {
  // The last body is empty text, which counts as having no arguments rather than as a parse
  // failure.
  for (const char* body : {"{}", R"({"mic":null})", ""}) {
    SCOPED_TRACE(body);
    // A leftover value makes the check meaningful: the handler has to overwrite it with an absent
    // one.
    seen.mic = "stale";
    seen.mic_called = false;
    EXPECT_EQ(send(router, host, "set_mic", body)->failure(), "(answered)");
    EXPECT_TRUE(seen.mic_called);
    EXPECT_FALSE(seen.mic.has_value());
  }
  EXPECT_EQ(send(router, host, "set_mic", R"({"mic":"USB"})")->failure(), "(answered)");
  EXPECT_EQ(seen.mic, "USB");
}

TEST_F(RouterTest, ARepeatedPlainArgumentTakesItsLastValue) {
  struct Case {
    const char* command;
    const char* body;
    const char* answer;
  };
  // The same two values in both orders: 300 does no harm when 7 follows it, and the call fails
  // when 300 comes last. So the range is checked on the value that wins and not on each one read.
  for (const Case& c : {Case{"volume_of", R"({"volume":300,"volume":7})", "7"},
                        Case{"volume_of", R"({"volume":7,"volume":300})", "(failure)"},
                        // A JSON value passed on holds each key once, the last value in the first place.
                        Case{"echo_value", R"({"value":{"a":1,"b":[{"c":1,"c":2}],"a":3}})", R"({"a":3,"b":[{"c":2}]})"}}) {
    auto reply = send(router, host, c.command, c.body)->wait();
    ASSERT_TRUE(reply) << c.body;
    const auto* answer = std::get_if<shell::JsonAnswer>(&*reply);
    EXPECT_EQ(answer ? answer->text : "(failure)", c.answer) << c.body;
  }
  // The rule holds for optional arguments too: a null that comes last removes the "USB" before it.
  seen.mic = "stale";
  EXPECT_EQ(send(router, host, "set_mic", R"({"mic":"USB","mic":null})")->failure(), "(answered)");
  EXPECT_FALSE(seen.mic.has_value());
}

TEST_F(RouterTest, AnswersAndFailuresReachThePageInTheirForms) {
  auto json_answer = send(router, host, "volume_of", R"({"volume":255})")->wait();
  ASSERT_TRUE(json_answer);
  EXPECT_EQ(std::get<shell::JsonAnswer>(*json_answer).text, "255");

  auto bytes = send(router, host, "bytes_of", R"({"text":"ab"})")->wait();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<shell::BytesAnswer>(*bytes).bytes, (std::vector<std::uint8_t>{'a', 'b'}));

  // The two failure forms side by side: an object for an API error, and a JSON string for a plain
  // text.
  EXPECT_EQ(send(router, host, "refuses", "{}")->failure(), R"({"status":0,"code":"nope","message":"No."})");
  EXPECT_EQ(send(router, host, "refuses_text", "{}")->failure(), R"("plain \"text\"")");
  EXPECT_EQ(send(router, host, "unbuilt", R"({"path":"x"})")->failure(),
            R"({"status":0,"code":"not_built","message":"unbuilt is not available in this build yet."})");
}

// The body of a stream answer up to its end: the feed's messages, then the
// end of the body once the feed has ended.
TEST_F(RouterTest, AStreamIsFedInsideItsTaskAndEndsWithTheFeed) {
  auto reply = send(router, host, "count_stream", "{}")->wait();
  ASSERT_TRUE(reply);
  const auto* stream = std::get_if<shell::StreamAnswer>(&*reply);
  // Checks the variant, the shared body and its descriptor in turn, because the loop below reads
  // from that descriptor.
  ASSERT_TRUE(stream && stream->body && *stream->body);
  std::vector<std::uint8_t> body;
  std::uint8_t chunk[64];
  // Each round waits up to five seconds for data or the end, so a feed that stalls ends the loop
  // and fails the comparison instead of hanging the test. One read may return part of a message or
  // several, hence the appending.
  for (pollfd entry{stream->body->get(), POLLIN, 0}; poll(&entry, 1, 5000) > 0;) {
    const ssize_t got = read(entry.fd, chunk, sizeof chunk);
    if (got <= 0) break;
    body.insert(body.end(), chunk, chunk + got);
  }
  // Three messages of five bytes each: the length 1 as four bytes, lowest first, followed by the
  // message's single byte.
  EXPECT_EQ(body, (std::vector<std::uint8_t>{1, 0, 0, 0, 1, 1, 0, 0, 0, 2, 1, 0, 0, 0, 3}));
  // Only a task can feed a stream.
  EXPECT_EQ(send(router, host, "main_stream", "{}")->failure(), R"("a stream comes from a task command only")");
}

TEST_F(RouterTest, RegisteredStateIsHandedToTheHandler) {
  registry.manage(std::make_shared<Counter>());
  EXPECT_EQ(std::get<shell::JsonAnswer>(*send(router, host, "counter", "{}")->wait()).text, "1");
  // The answer 2 shows that both calls reached the one registered object, and not a fresh counter
  // each time.
  EXPECT_EQ(std::get<shell::JsonAnswer>(*send(router, host, "counter", "{}")->wait()).text, "2");
}

TEST_F(RouterTest, TasksDecodeOnTheRuntimeAndAnswerLater) {
  auto sent = send(router, host, "task_arg", "{}");
  // For a task, routed means that the command was found and taken on; the missing key is reported
  // later through the reply.
  EXPECT_TRUE(sent->routed);
  EXPECT_EQ(sent->failure(),
            quoted("invalid args `section` for command `task_arg`: command task_arg missing required key section"));
}

TEST_F(RouterTest, TwoTasksAreInFlightAtOnce) {
  auto first = send(router, host, "meet_up", R"({"id":"one"})");
  // Sent before the first reply is waited for. Waiting in between would keep the two calls from
  // ever meeting.
  auto second = send(router, host, "meet_up", R"({"id":"two"})");
  auto a = first->wait();
  auto b = second->wait();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::get<shell::JsonAnswer>(*a).text, "\"one\"");
  EXPECT_EQ(std::get<shell::JsonAnswer>(*b).text, "\"two\"");
  // The answers alone would also come from calls run one after the other, once the waiting in
  // `meet` gives up; the peak of two is what proves the overlap.
  EXPECT_EQ(seen.peak.load(), 2);
}

}  // namespace
}  // namespace router
