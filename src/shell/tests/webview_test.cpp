// A real page in a real web view: commands with JSON, byte, failure and
// streamed answers, raw bodies, events, window permissions and the refusal of other
// origins. One application with two windows serves every case; the cases run
// on a thread of their own while the main thread runs the event loop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <glib.h>

#include "base/channel.hpp"
#include "base/thread.hpp"
#include "child_support.hpp"
#include "shell/app.hpp"
#include "shell/paths.hpp"
#include "test_support/x_focus.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;

// The bridge script comes first because the test script uses `zarnell` as soon as it loads, to
// register its listeners and announce itself.
constexpr std::string_view kTestPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><script src="zarnell.js"></script><script src="test.js"></script></head>
<body>test</body></html>)";

// Each case is started by the event "test://run" and reports its result back
// through the command "report".
constexpr std::string_view kTestScript = R"js(
// The size of tick `seq`'s bytes after its number: some messages span several
// of the body's chunks, some share one.
const tickSize = (seq) => (seq * 7919) % 20011;
// Bytes of a known pattern, and the hash the studio gives back for what it received.
const pattern = (size) => Uint8Array.from({ length: size }, (_, i) => (i * 31 + 7) & 255);
const hashOf = (bytes) => bytes.reduce((hash, byte) => (Math.imul(hash, 31) + byte) >>> 0, 0);
const joined = (...parts) => {
  const all = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  parts.reduce((at, part) => (all.set(part, at), at + part.length), 0);
  return all;
};
// Each kind of body a page sends, and the bytes it should arrive as.
const bodies = {
  empty: () => [new Uint8Array(0), new Uint8Array(0)],
  bytes: () => { const bytes = pattern(300000); return [bytes, bytes]; },
  buffer: () => { const bytes = pattern(70000); return [bytes.buffer, bytes]; },
  blob: () => { const head = pattern(200000), tail = new TextEncoder().encode("tail"); return [new Blob([head, tail]), joined(head, tail)]; },
  file: () => { const bytes = pattern(1500000); return [new File([bytes], "clip.mp4", { type: "video/mp4" }), bytes]; },
  // A blob made of a file and bytes, as the upload of a video and its still is.
  nested: () => { const inner = pattern(90000), still = pattern(5); return [new Blob([new File([inner], "v.mp4"), still]), joined(inner, still)]; },
};
const rejected = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error }));
const cases = {
  json: () => zarnell.invoke("echo", { a: 1, s: "x\"y" }),
  label: async () => zarnell.window,
  automation: async () => navigator.webdriver,
  bytes: async () => Array.from(new Uint8Array(await zarnell.invoke("bytes"))),
  raw: () => zarnell.invoke("raw_in", new Uint8Array([9, 8, 7]), { headers: { "X-Seq": "5" } }),
  body_kinds: async () => {
    const results = {};
    for (const [kind, make] of Object.entries(bodies)) {
      const [body, bytes] = make();
      const got = await zarnell.invoke("body_in", body);
      results[kind] = got.size === bytes.length && got.hash === hashOf(bytes) ? "intact" : got;
    }
    return results;
  },
  fail: () => rejected(zarnell.invoke("fail")),
  unknown: () => rejected(zarnell.invoke("no_such_command")),
  later: () => zarnell.invoke("later"),
  acl: () => rejected(zarnell.invoke("main_only")),
  event: async (payload) => payload,
  // Five messages of a stream, each checked whole, then the stream stopped.
  stream: async () => {
    const seqs = [];
    let intact = true;
    let stop;
    const enough = new Promise((resolve) => (stop = resolve));
    const opened = zarnell.stream("ticks", {}, (buffer) => {
      // Messages already on their way when the page asks to stop still arrive.
      if (seqs.length === 5) return;
      const bytes = new Uint8Array(buffer);
      const seq = new DataView(buffer).getUint32(0, true);
      if (bytes.length !== 4 + tickSize(seq) || bytes.subarray(4).some((byte) => byte !== (seq & 255))) intact = false;
      seqs.push(seq);
      if (seqs.length === 5) stop();
    });
    await Promise.race([enough, opened.done]);
    opened.stop();
    await opened.done;
    return { seqs, intact };
  },
  stream_refused: async () => [await rejected(zarnell.stream("fail", {}, () => {}).done),
                                await rejected(zarnell.stream("bytes", {}, () => {}).done)],
  // A handler that throws ends the stream: the studio stops sending.
  stream_thrown: () => rejected(zarnell.stream("ticks", {}, () => { throw new Error("drawing failed"); }).done
    .catch((error) => Promise.reject(String(error)))),
  // A stream left open: reported once its first message came.
  stream_open: () => new Promise((resolve) => {
    let first = true;
    zarnell.stream("ticks", {}, () => {
      if (first) resolve("reading");
      first = false;
    });
  }),
  image: (payload) => new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve("loaded " + image.naturalWidth + "x" + image.naturalHeight);
    image.onerror = () => resolve("refused");
    image.src = "zarnell-asset://localhost" + encodeURI(payload.path);
  }),
  other_origin: async () => {
    let fetched;
    try { await fetch("http://127.0.0.1:9/"); fetched = "reached"; } catch (error) { fetched = "refused"; }
    const opened = window.open("http://127.0.0.1:9/popup.html");
    const here = location.href;
    location.href = "zarnell://other/test.html";
    await new Promise((resolve) => setTimeout(resolve, 400));
    return { fetched, opened: opened === null, stayed: location.href === here };
  },
};
zarnell.listen("test://run", async ({ payload }) => {
  let result;
  try { result = await cases[payload.case](payload); } catch (error) { result = { thrown: String(error) }; }
  await zarnell.invoke("report", { case: payload.case, result });
});
zarnell.listen("test://reload", () => location.reload());
zarnell.invoke("ready", {});
)js";

// One finished case: the window that sent it and the JSON text of its body, as the tests compare
// it.
struct Report {
  std::string window;
  std::string body;
};

// Answers the commands of the test page and passes what it learns to the test thread through
// channels. The page's reports, its loading and the end of its streams each have a channel, so a
// test can wait for one without taking another's messages.
class TestRouter : public Router {
 public:
  base::Channel<Report> reports;
  base::Channel<std::string> ready;
  // The window of each tick stream whose sending ended (the page stopped reading).
  base::Channel<std::string> streams_ended;

  // Every known command is answered here or by a spawned task that holds the answer. The return
  // value says whether the command is known, not whether it succeeded.
  bool route(App& app, CommandMessage message) override {
    // Null when the page sent raw bytes; the branches that use it handle that case themselves.
    const auto* json = std::get_if<JsonBody>(&message.body);
    const std::string& name = message.name;
    if (name == "ready") {
      ready.send(message.window);
      message.answer->resolve_json("null");
    } else if (name == "report") {
      reports.send({message.window, json ? json->text : "raw"});
      message.answer->resolve_json("null");
    } else if (name == "echo") {
      // The body is already JSON text and goes in unquoted, so the page gets an object back rather
      // than a string.
      message.answer->resolve_json("{\"window\":\"" + message.window + "\",\"body\":" + (json ? json->text : "null") + "}");
    } else if (name == "raw_in") {
      const auto* raw = std::get_if<RawBody>(&message.body);
      // The comma expression rejects and then returns true: the command was recognised, though its
      // body was of the wrong kind.
      if (!raw) return message.answer->reject("\"expected bytes\""), true;
      std::string bytes, seq;
      // Builds the inside of a JSON array: the bytes 9, 8, 7 become "9,8,7", with no comma before
      // the first.
      for (auto byte : raw->bytes) bytes += (bytes.empty() ? "" : ",") + std::to_string(byte);
      for (const auto& header : raw->headers)
        if (header.name == "X-Seq" || header.name == "x-seq") seq = header.value;
      message.answer->resolve_json("{\"bytes\":[" + bytes + "],\"seq\":\"" + seq + "\"}");
    } else if (name == "body_in") {
      const auto* raw = std::get_if<RawBody>(&message.body);
      if (!raw) return message.answer->reject("\"expected bytes\""), true;
      // The same sum as hashOf in the page script, kept to 32 bits by unsigned overflow here and
      // by >>> 0 there. The bytes 1, 2 give 1 * 31 + 2 = 33. Change both together.
      std::uint32_t hash = 0;
      for (auto byte : raw->bytes) hash = hash * 31 + byte;
      message.answer->resolve_json("{\"size\":" + std::to_string(raw->bytes.size()) + ",\"hash\":" +
                                   std::to_string(hash) + "}");
    } else if (name == "bytes") {
      message.answer->resolve_bytes({0, 1, 2, 255});
    } else if (name == "fail") {
      message.answer->reject("{\"code\":\"boom\",\"status\":418}", 418);
    } else if (name == "later") {
      // The shared answer goes along with the task, so route can return before the page has its
      // reply.
      app.runtime().spawn(answer_later(message.answer));
    } else if (name == "ticks") {
      // The task gets a plain pointer to the channel, so this router has to outlive the tasks it
      // spawns.
      app.runtime().spawn(send_ticks(message.answer, message.window, &streams_ended));
    } else if (name == "main_only") {
      message.answer->resolve_json("\"allowed\"");
    } else {
      // The page then sees its promise rejected with "Command no_such_command not found".
      return false;
    }
    return true;
  }

 private:
  // Takes the answer by value: the coroutine frame keeps it alive across the timer, after the
  // message it came from is gone.
  static asio::awaitable<void> answer_later(std::shared_ptr<Answer> answer) {
    asio::steady_timer timer(co_await asio::this_coro::executor, 5ms);
    co_await timer.async_wait(asio::use_awaitable);
    answer->resolve_json("\"late\"");
  }

  // Numbered messages of the page's tick sizes, one every few milliseconds,
  // until the page stops reading.
  static asio::awaitable<void> send_ticks(std::shared_ptr<Answer> answer, std::string window,
                                          base::Channel<std::string>* ended) {
    // Empty if no stream could be opened; the loop is then skipped and the end is still reported.
    std::optional<MessageStream> messages = answer->open_stream();
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (std::uint32_t seq = 1; messages && messages->open(); ++seq) {
      // The size must match tickSize in the page script. Message 1 has 4 + 7919 = 7923 bytes;
      // message 3 has 4 + 23757 % 20011 = 3750. Each byte after the number is the low byte of
      // `seq`.
      std::vector<std::uint8_t> tick(4 + (seq * 7919) % 20011, static_cast<std::uint8_t>(seq & 255));
      // The number is written lowest byte first, as the page reads it with getUint32(0, true).
      for (int i = 0; i < 4; ++i) tick[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seq >> (8 * i));
      // A failed send means that the page no longer reads, which is the normal way out of this
      // loop.
      if (!messages->send(tick)) break;
      timer.expires_after(3ms);
      // Waiting on the timer gives the thread back to the runtime between messages, and paces the
      // stream.
      co_await timer.async_wait(asio::use_awaitable);
    }
    // Reached on each way out of the loop, so a stream that ends puts exactly one entry into the
    // channel. Tests have to take that entry, or a later test would read it as its own.
    ended->send(window);
  }
};

// Refuses one command to every window but "main" and allows all else. The router would answer that
// command for any window, so a refusal seen by the page comes from here.
struct MainOnly : CommandPermissions {
  bool allowed(std::string_view command, std::string_view window) const override {
    return command != "main_only" || window == "main";
  }
};

// Set by main before the event loop starts and so before any test runs; both stay null without a
// display, where the fixture skips its tests.
App* g_app = nullptr;
TestRouter* g_router = nullptr;
// What the single-instance callback received, and whether on the main thread.
base::Channel<std::pair<std::string, bool>> g_handovers;
// Every window event as "<label> <kind>".
base::Channel<std::string> g_window_events;

// The names are picked by the event's place in the variant, so their order must follow the order
// of its alternatives.
std::string describe(const Window& window, const WindowEvent& event) {
  static constexpr const char* kKinds[] = {"moved", "resized", "close-requested", "destroyed", "focus"};
  return window.label() + " " + kKinds[event.index()];
}

// Waits until the event `wanted` ("<label> <kind>") arrives.
bool saw_window_event(const std::string& wanted) {
  // Events other than the wanted one are dropped, so a test must ask for events in the order they
  // happen. The 5 s apply to each wait anew, not to the whole search.
  while (auto event = g_window_events.recv_timeout(5s))
    if (*event == wanted) return true;
  return false;
}

// A 1 x 1 PNG picture.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
    0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Runs page cases from the test thread against the one shared application. The tests share its
// windows and channels, so each should leave no unread report behind.
class WebViewTest : public testing::Test {
 protected:
  void SetUp() override {
    // Main runs the tests without an application when there is no display.
    if (!g_app) GTEST_SKIP() << "DISPLAY is unset: no X server for the web view";
  }

  // Starts a case in one window and waits for its report.
  static std::string run(std::string_view window, std::string_view test_case, std::string_view extra = "") {
    // `extra` is pasted in before the closing brace, so it must be empty or start with a comma:
    // run("main", "image", ",\"path\":\"/x\"") sends {"case":"image","path":"/x"}.
    g_app->emit_to(window, "test://run", "{\"case\":\"" + std::string(test_case) + "\"" + std::string(extra) + "}");
    // A report carries no number to match it to its request, so cases run one after the other. One
    // arriving later than 20 s would be taken for the next case's.
    auto report = g_router->reports.recv_timeout(20s);
    if (!report) return "no report";
    EXPECT_EQ(report->window, window);
    return report->body;
  }
};

TEST_F(WebViewTest, JsonAnswerCarriesTheCallingWindow) {
  EXPECT_EQ(run("main", "json"), R"({"case":"json","result":{"window":"main","body":{"a":1,"s":"x\"y"}}})");
  // The same page runs in both windows; the label in the answer comes from the message, not from
  // anything the page sent.
  EXPECT_EQ(run("pop-chat", "json"), R"({"case":"json","result":{"window":"pop-chat","body":{"a":1,"s":"x\"y"}}})");
}

TEST_F(WebViewTest, PageKnowsItsWindowLabel) {
  EXPECT_EQ(run("main", "label"), R"({"case":"label","result":"main"})");
  EXPECT_EQ(run("pop-chat", "label"), R"({"case":"label","result":"pop-chat"})");
}

// Only a start that asks for automation lets a driver take the windows over.
TEST_F(WebViewTest, PageIsNotDrivenByAutomation) {
  EXPECT_EQ(run("main", "automation"), R"({"case":"automation","result":false})");
}

TEST_F(WebViewTest, ByteAnswerAndRawBody) {
  EXPECT_EQ(run("main", "bytes"), R"({"case":"bytes","result":[0,1,2,255]})");
  // Also shows that a header set by the page arrives with the bytes; the router accepts its name
  // in either spelling.
  EXPECT_EQ(run("main", "raw"), R"({"case":"raw","result":{"bytes":[9,8,7],"seq":"5"}})");
}

// A Blob or a File body reaches the studio as its bytes, as typed arrays do.
TEST_F(WebViewTest, EveryBodyKindArrivesWhole) {
  // The page compares size and hash itself and reports "intact", or else the numbers it got, which
  // then show up in the failed comparison.
  EXPECT_EQ(run("main", "body_kinds"),
            R"({"case":"body_kinds","result":{"empty":"intact","bytes":"intact","buffer":"intact","blob":"intact",)"
            R"("file":"intact","nested":"intact"}})");
}

TEST_F(WebViewTest, FailuresRejectThePromise) {
  EXPECT_EQ(run("main", "fail"), R"({"case":"fail","result":{"rejected":{"code":"boom","status":418}}})");
  // This text is a plain JSON string, while the command's own failure above reaches the page as
  // the object it was rejected with.
  EXPECT_EQ(run("main", "unknown"),
            R"({"case":"unknown","result":{"rejected":"Command no_such_command not found"}})");
}

TEST_F(WebViewTest, AsynchronousAnswerFromTheRuntime) {
  EXPECT_EQ(run("main", "later"), R"({"case":"later","result":"late"})");
}

TEST_F(WebViewTest, MainOnlyCommandRefusedInAPopOut) {
  EXPECT_EQ(run("main", "acl"), R"({"case":"acl","result":{"resolved":"allowed"}})");
  // The rejection itself shows that the router was not asked, as it would have answered "allowed".
  EXPECT_EQ(run("pop-chat", "acl"),
            R"({"case":"acl","result":{"rejected":"Command main_only not allowed by ACL"}})");
}

TEST_F(WebViewTest, EventPayloadReachesThePageIntact) {
  const std::string tricky = R"(,"data":{"text":"quote \" slash \\ </script> line\nend \u2028","n":[1,2.5,null,true]})";
  EXPECT_EQ(run("main", "event", tricky),
            R"({"case":"event","result":{"case":"event","data":{"text":"quote \" slash \\ </script> line\nend )"
            "\xE2\x80\xA8"
            R"(","n":[1,2.5,null,true]}}})");
}

TEST_F(WebViewTest, StreamedAnswerArrivesMessageByMessageAndStopsWhenThePageStops) {
  // The page ignores messages that were on their way when it asked to stop, so exactly five
  // numbers are expected.
  EXPECT_EQ(run("main", "stream"), R"({"case":"stream","result":{"seqs":[1,2,3,4,5],"intact":true}})");
  // Taking this end here keeps it apart from the end of the stream_thrown case below, which uses
  // the same channel.
  EXPECT_EQ(g_router->streams_ended.recv_timeout(10s), "main");
  // Two ways to get no stream: the command rejects, and its error is passed on, or it answers with
  // something else, and the bridge makes up the error.
  EXPECT_EQ(run("main", "stream_refused"), R"({"case":"stream_refused","result":[{"rejected":{"code":"boom","status":418}},)"
                                           R"({"rejected":"Command bytes gave no stream"}]})");
  // An exception in the page's message handler rejects `done` and has to stop the sender too,
  // which the next wait checks.
  EXPECT_EQ(run("main", "stream_thrown"), R"({"case":"stream_thrown","result":{"rejected":"Error: drawing failed"}})");
  EXPECT_EQ(g_router->streams_ended.recv_timeout(10s), "main");
}

TEST_F(WebViewTest, StreamEndsWhenItsPageGoes) {
  EXPECT_EQ(run("main", "stream_open"), R"({"case":"stream_open","result":"reading"})");
  // Nothing may have ended yet; this makes sure that the end seen below was caused by the reload.
  EXPECT_EQ(g_router->streams_ended.recv_timeout(200ms), std::nullopt);
  g_app->emit_to("main", "test://reload", "{}");
  EXPECT_EQ(g_router->streams_ended.recv_timeout(10s), "main");
  // The reloaded page announces itself again. Waiting for that keeps the next test from sending
  // its case to a page that has no listener yet, and leaves the channel empty.
  EXPECT_EQ(g_router->ready.recv_timeout(60s), "main");
}

TEST_F(WebViewTest, OtherOriginsAreRefused) {
  // "opened":true stands for a window.open that returned null, so all three values mean that the
  // page got nowhere.
  EXPECT_EQ(run("main", "other_origin"),
            R"({"case":"other_origin","result":{"fetched":"refused","opened":true,"stayed":true}})");
  // The refused page left the window on our page: it still answers.
  EXPECT_EQ(run("main", "later"), R"({"case":"later","result":"late"})");
}

TEST_F(WebViewTest, EmitReachesEveryWindow) {
  // Sent to all windows at once, so the two reports may come in either order; the set takes care
  // of that.
  g_app->emit("test://run", R"({"case":"later"})");
  std::set<std::string> windows;
  for (int i = 0; i < 2; ++i)
    if (auto report = g_router->reports.recv_timeout(20s)) windows.insert(report->window);
  EXPECT_EQ(windows, (std::set<std::string>{"main", "pop-chat"}));
}

TEST_F(WebViewTest, AssetSchemeServesOnlyAllowedFolders) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(testing::TempDir()) / ("shell-webview-assets-" + std::to_string(getpid()));
  fs::create_directories(root / "clips" / "sub");
  // The same picture lies in all three places, so the different results can only come from where
  // the file is.
  for (const auto& file : {root / "clips" / "dot one.png", root / "clips" / "sub" / "deep.png", root / "outside.png"})
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
  // Allows the files directly in this folder; the one in "sub" below is still refused.
  ASSERT_TRUE(g_app->allow_asset_directory(root / "clips"));
  const auto image = [&](const fs::path& path) {
    // The path goes into the JSON text without escaping, so it must hold no quote or backslash.
    return run("main", "image", ",\"path\":\"" + path.string() + "\"");
  };
  // The space in the name is sent as %20 by the page's encodeURI, so this passes only if the path
  // is decoded before the file is looked up.
  EXPECT_EQ(image(root / "clips" / "dot one.png"), R"({"case":"image","result":"loaded 1x1"})");
  EXPECT_EQ(image(root / "clips" / "sub" / "deep.png"), R"({"case":"image","result":"refused"})");
  // This path starts with the allowed folder but leads out of it, so comparing the beginning of
  // the text alone would let it through.
  EXPECT_EQ(image(root / "clips" / ".." / "outside.png"), R"({"case":"image","result":"refused"})");
  EXPECT_EQ(image(root / "outside.png"), R"({"case":"image","result":"refused"})");
  fs::remove_all(root);
}

TEST_F(WebViewTest, WindowRequestsFromAnotherThread) {
  auto window = g_app->window("pop-chat");
  ASSERT_TRUE(window);
  // The test thread makes these requests while the event loop runs on the main thread; the resize
  // is confirmed by its event, the visibility by asking again.
  ASSERT_TRUE(window->resize({500, 400}));
  EXPECT_TRUE(saw_window_event("pop-chat resized"));
  ASSERT_TRUE(window->hide());
  EXPECT_EQ(window->is_visible(), false);
  ASSERT_TRUE(window->show());
  EXPECT_EQ(window->is_visible(), true);
  EXPECT_FALSE(g_app->window("pop-none"));
  EXPECT_FALSE(g_app->monitors().empty());
}

// GTK keeps one pending close per window: a second request left the first
// one's callback to run on the destroyed window (a GObject warning, or a
// use after free under the sanitizers).
TEST_F(WebViewTest, AWindowAskedToCloseTwiceClosesOnceAndLeavesNothingToRunOnIt) {
  // Static so that the handler, a plain function without captures, can reach it, and atomic
  // because warnings may be logged on the main thread while this one reads the count.
  static std::atomic<int> warnings = 0;
  const guint counting = g_log_set_handler(
      "GLib-GObject", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++warnings; }, nullptr);
  WindowConfig config;
  config.label = "pop-twice";
  config.page = "test.html";
  ASSERT_TRUE(g_app->create_window(config));
  base::Channel<bool> asked;
  // Both asked in one turn of the event loop, before either close is carried out.
  g_app->run_on_main([&] {
    const auto window = g_app->window("pop-twice");
    // A missing window or a refused close sends false, so the test waits for an answer in any
    // case. Both closes have to be accepted.
    asked.send(window && window->close() && window->close());
  });
  ASSERT_EQ(asked.recv_timeout(5s), true);
  EXPECT_TRUE(saw_window_event("pop-twice destroyed"));
  // The closes' callbacks were queued before this one, so they have all run once it has.
  base::Channel<bool> turned;
  // The callback refers to a local channel, and the wait below keeps that channel alive while the
  // callback runs.
  g_app->run_on_main([&] { turned.send(true); });
  ASSERT_EQ(turned.recv_timeout(5s), true);
  // The handler stays in place until the queued close callbacks have run, so a warning from any of
  // them is counted.
  g_log_remove_handler("GLib-GObject", counting);
  EXPECT_EQ(warnings, 0);
  EXPECT_FALSE(g_app->window("pop-twice"));
}

// Runs last of the window cases: the pop-out is gone afterwards.
TEST_F(WebViewTest, ClosingAWindowReportsCloseThenDestroyed) {
  // The handle is kept past the end of its window on purpose: show() on it must then report
  // failure instead of touching the window.
  auto window = g_app->window("pop-chat");
  ASSERT_TRUE(window);
  // A stream its page reads ends with the window.
  EXPECT_EQ(run("pop-chat", "stream_open"), R"({"case":"stream_open","result":"reading"})");
  ASSERT_TRUE(window->close());
  // The two events are awaited in the order they happen, since the search drops whatever comes
  // before the wanted one.
  EXPECT_TRUE(saw_window_event("pop-chat close-requested"));
  EXPECT_TRUE(saw_window_event("pop-chat destroyed"));
  EXPECT_EQ(g_router->streams_ended.recv_timeout(10s), "pop-chat");
  EXPECT_FALSE(g_app->window("pop-chat"));
  EXPECT_FALSE(window->show());
  // Closing one window leaves the other, and with it the application, running.
  EXPECT_TRUE(g_app->window("main"));
}

TEST_F(WebViewTest, GlobalShortcutRunsItsHandlerOnTheMainThread) {
  // Static because the handler stays with the application after this test has returned.
  static base::Channel<bool> fired;  // whether the handler ran on the main thread
  auto added = g_app->add_global_shortcuts([](const Shortcut&) { fired.send(g_app->on_main_thread()); });
  ASSERT_TRUE(added) << added.error();
  // The application takes a single set of global shortcuts; a second request is an error, not a
  // replacement.
  EXPECT_FALSE(g_app->add_global_shortcuts([](const Shortcut&) {}));
  GlobalShortcuts* shortcuts = *added;
  base::Channel<bool> registered;
  // Registration is done on the main thread, and the channel brings its outcome back to the test
  // thread.
  g_app->run_on_main([&] { registered.send(shortcuts->register_shortcut({kControl | kShift, "F8"}).has_value()); });
  ASSERT_EQ(registered.recv_timeout(5s), true);
  test_support::reset_keyboard_focus();  // windows of earlier tests may have left it on nothing
  ASSERT_EQ(testing_support::run_to_end("xdotool", {"key", "ctrl+shift+F8"}), 0);
  EXPECT_EQ(fired.recv_timeout(5s), true);
  // One key press must give one call, so the channel stays empty afterwards.
  EXPECT_EQ(fired.recv_timeout(100ms), std::nullopt);
}

TEST_F(WebViewTest, SecondStartReachesTheSingleInstanceCallback) {
  const char* helper = std::getenv("ZZ_INSTANCE_HELPER");
  if (!helper) GTEST_SKIP() << "ZZ_INSTANCE_HELPER is unset (run through ctest)";
  // The helper must use the folder of the running application's lock, which follows from the
  // identifier; with another folder it would become a primary itself.
  const auto dir = paths::runtime_dir(g_app->config().identifier);
  ASSERT_TRUE(dir);
  testing_support::ChildLines second(helper, {dir->string(), "--second", "start"});
  EXPECT_EQ(second.line(), "handed-over");
  const auto handover = g_handovers.recv_timeout(5s);
  ASSERT_TRUE(handover);
  // The callback in main joins the arguments with single spaces, and the folder argument is not
  // among them.
  EXPECT_EQ(handover->first, "--second start");
  EXPECT_TRUE(handover->second);
}

// Serves the test page and its script from constants that live as long as the program, and leaves
// every other path to the embedded UI files.
std::optional<EmbeddedFile> test_pages(std::string_view path) {
  const auto as_file = [path](std::string_view text) {
    return EmbeddedFile{path, {reinterpret_cast<const unsigned char*>(text.data()), text.size()}};
  };
  if (path == "test.html") return as_file(kTestPage);
  if (path == "test.js") return as_file(kTestScript);
  return find_embedded_ui(path);
}

}  // namespace
}  // namespace shell

// Builds one application with two windows, runs its event loop on this thread and the tests on
// another, and turns their result into the exit code. The order is build, set the globals, run,
// join, compare; the tests rely on the globals and on both pages having loaded.
int main(int argc, char** argv) {
  using namespace shell;
  testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("DISPLAY")) return RUN_ALL_TESTS();

  auto router = std::make_shared<TestRouter>();
  Config config;
  // Its own entry name, so that test runs side by side never hand over to each other.
  config.identifier = "zz-shell-webview-test-" + std::to_string(getpid());
  config.product_name = "shell test";
  config.version = "0.1.0";
  config.pages = test_pages;
  // These labels are the ones the tests address, and "main" is also the one MainOnly lets through.
  config.windows = {{"main", "test.html", "main", 400, 300, 0, 0, true},
                    {"pop-chat", "test.html", "chat", 300, 300, 200, 200, true}};
  auto built = Builder()
                   .router(router, std::make_shared<MainOnly>())
                   .single_instance([](App& app, const Handover& handover) {
                     // Joins the arguments with spaces, so {"--second", "start"} becomes "--second
                     // start".
                     std::string args;
                     for (const auto& arg : handover.args) args += (args.empty() ? "" : " ") + arg;
                     g_handovers.send({args, app.on_main_thread()});
                   })
                   .on_window_event([](Window& window, const WindowEvent& event) {
                     g_window_events.send(describe(window, event));
                   })
                   .build(config);
  if (!built) {
    std::fprintf(stderr, "cannot start the shell: %s\n", built.error().c_str());
    return 1;
  }
  App& app = **built;
  // Must come before run, as the test thread starts on Ready and reads both globals.
  g_app = &app;
  g_router = router.get();

  // Starts as failure, so success has to come from RUN_ALL_TESTS. The test thread writes it, and
  // it is read here after the join.
  int result = 1;
  std::thread tests;
  std::vector<std::string> ending;  // the run events after Ready, in order
  // The callback notes the order of the closing events and acts on Ready alone, by starting the
  // tests.
  const int code = app.run([&](App& running, const RunEvent& event) {
    if (const auto* requested = std::get_if<run_event::ExitRequested>(&event))
      ending.push_back("exit-requested " + (requested->code ? std::to_string(*requested->code) : "none"));
    if (std::holds_alternative<run_event::Exit>(event)) ending.push_back("exit");
    if (!std::holds_alternative<run_event::Ready>(event)) return;
    // The tests need their own thread: they block on channels that callbacks on the main thread
    // fill, so running them here would stop the event loop they wait for.
    auto started = base::spawn_thread("tests", [&] {
      // Both pages load their bridge and announce themselves first.
      for (int i = 0; i < 2; ++i)
        if (!router->ready.recv_timeout(60s)) std::fprintf(stderr, "a page did not load\n");
      result = RUN_ALL_TESTS();
      // Ends the event loop, which makes app.run return with the tests' result as its code.
      running.exit(result);
    });
    if (started) tests = std::move(*started);
  });
  // The join keeps the locals used by the thread alive until it is done, and makes `result`
  // readable here.
  if (tests.joinable()) tests.join();
  // With all tests passed this is "exit-requested 0" and then "exit". A missing, repeated or extra
  // event, or a code other than the result, fails the program even when every test passed.
  const std::vector<std::string> expected{"exit-requested " + std::to_string(result), "exit"};
  if (ending != expected || code != result) {
    std::fprintf(stderr, "run events or exit code wrong (code %d)\n", code);
    return 1;
  }
  // The folder's name holds this process's id, so each run would otherwise leave one more behind.
  std::filesystem::remove_all(paths::runtime_dir(config.identifier).value_or(""));
  return result;
}
