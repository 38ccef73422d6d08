// A remote-support fix session as the streamer meets it in the running studio,
// signed in through a Secret Service of its own (the test runs under
// tests/with_keyring.sh of the token store), against a loopback web service
// playing the maker's service and its supporter, with a fix key made at test
// time: the state report's reply offers the session, a settings change waits
// for the page's approval, the page undoes it after the session ended, and a
// second session still running at exit is reported ended. And support
// watching the screen, approved in its own window: closing the main window
// while the bar shows ends the studio and reports the session ended.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "help_app/testing/supporter.hpp"
#include "json/json.hpp"
#include "web_studio.hpp"
#include "x_windows.hpp"

namespace {

using namespace app_test;
using help_app::testing::Supporter;

// The streamer opens the support chat, once the studio's tabs are there: the
// page then tells the studio that the chat is open in every report it makes,
// and the studio asks the service whether support waits. A report sent by
// hand instead could be overtaken by the page's own first one, chat closed,
// which ends the session.
constexpr const char* kClickSupportTab = R"(
const tab = await new Promise((resolve) => {
  const look = () => document.getElementById("tab-support") ? resolve(document.getElementById("tab-support")) : setTimeout(look, 50);
  look();
});
tab.click();
)";

const std::string kScript = R"(
const heard = (event, wanted) => new Promise((resolve) => {
  const stop = zarnell.listen(event, ({ payload }) => { if (wanted(payload)) { stop(); resolve(payload); } });
});
const level = async () => (await zarnell.invoke("mixer_state")).faders.music.level;
const approval = heard("help-fix-approval", (p) => p.n !== null);
const changed = heard("help-fix-chat", (p) => p.undo !== undefined);
const ended = heard("help-fix-ended", () => true);
)" + std::string(kClickSupportTab) + R"(
await zarnell.invoke("auth_start", { email: "a@b.c" });
const asked = await approval;
const before = await level();
const approved = await zarnell.invoke("help_fix_approve");
const chat = await changed;
const after = await level();
const end = await ended;
const undone = await zarnell.invoke("help_fix_undo", { sid: chat.sid, n: chat.undo });
const restored = await level();
return { asked, approved, chat, after, end, undone, changedBack: before !== 40 && restored === before };
)";

const std::string kSecondSid = "fedcba9876543210fedcba9876543210";

// A service's long poll of signal messages: a poll with nothing new waits
// for the studio's next post, at most a second.
struct LongPoll {
  std::mutex posts_mutex;
  std::uint64_t posts = 0;
  std::condition_variable post_seen;

  // The studio posted a signal message; a waiting poll looks again.
  void posted() {
    std::lock_guard lock(posts_mutex);
    ++posts;
    post_seen.notify_all();
  }
  bool wait_for_post() {
    std::unique_lock lock(posts_mutex);
    const std::uint64_t before = posts;
    return post_seen.wait_for(lock, std::chrono::seconds(1), [&] { return posts != before; });
  }
};

// The maker's service with its supporter: each poll answer follows what the
// studio has sent so far.
struct SupportDesk : LongPoll {
  Supporter first;
  Supporter second;
  std::mutex mutex;
  bool offered_first = false;
  bool said_bye = false;
  bool offered_second = false;
  std::uint64_t seq = 0;

  // The messages of type `t` the studio posted for `sid`, in the order they
  // arrived; with `n`, the answers to that operation only. Posts travel on
  // connections of their own, so an operation's "needs approval" answer may
  // arrive after its result.
  static std::vector<json::Value> posted_signals(const api::testing::FakeService& fake, std::string_view t,
                                                 std::string_view sid, std::optional<std::uint64_t> n = std::nullopt) {
    std::vector<json::Value> found;
    for (const auto& seen : fake.seen()) {
      if (seen.method != "POST" || seen.target != "/app/studio/v1/help/signal") continue;
      auto body = json::parse(seen.body);
      if (!body) continue;
      const json::Value& msg = *body->if_object()->find("msg");
      const json::Value* number = msg.if_object()->find("n");
      const std::uint64_t* op = number ? number->if_unsigned() : nullptr;
      if (msg.if_object()->find("t")->if_string()->view() == t &&
          msg.if_object()->find("sid")->if_string()->view() == sid &&
          (!n || (op && *op == *n)))
        found.push_back(msg);
    }
    return found;
  }
  static std::optional<json::Value> posted_signal(const api::testing::FakeService& fake, std::string_view t,
                                                  std::string_view sid) {
    auto found = posted_signals(fake, t, sid);
    if (found.empty()) return std::nullopt;
    return std::move(found.back());
  }
  // The answer that carries operation `n`'s result, not its wait for approval.
  static std::optional<std::string> posted_result(const api::testing::FakeService& fake, std::string_view sid,
                                                  std::uint64_t n) {
    for (const json::Value& answer : posted_signals(fake, "res", sid, n)) {
      std::string text = json::to_text(answer);
      if (text.find("takesEffect") != std::string::npos) return text;
    }
    return std::nullopt;
  }
  std::string batch(const std::vector<json::Object>& messages) {
    json::Array msgs;
    for (const auto& message : messages) {
      json::Object element;
      element.set("seq", ++seq);
      element.set("msg", message);
      msgs.push_back(std::move(element));
    }
    json::Object reply;
    reply.set("seq", seq);
    reply.set("msgs", std::move(msgs));
    return json::to_text(reply);
  }
  static std::string cn_of(const json::Value& challenge) {
    return std::string(challenge.if_object()->find("cn")->if_string()->view());
  }

  // The poll answer for session `sid`; empty when nothing is new.
  std::string poll(const api::testing::FakeService& fake, const std::string& sid) {
    std::lock_guard lock(mutex);
    if (sid == first.sid) {
      if (!offered_first) {
        const auto challenge = posted_signal(fake, "challenge", sid);
        if (!challenge) return {};
        offered_first = true;
        return batch({first.fix_offer(cn_of(*challenge)), first.op(1, "app.info"),
                      first.op(2, "app.settings.set", R"({"file":"mixer","key":"music.level","value":40})")});
      }
      if (!said_bye && posted_result(fake, sid, 2)) {
        said_bye = true;
        json::Object bye;
        bye.set("t", "bye");
        bye.set("sid", sid);
        return batch({bye});
      }
    } else if (sid == second.sid && !offered_second) {
      const auto challenge = posted_signal(fake, "challenge", sid);
      if (!challenge) return {};
      offered_second = true;
      return batch({second.fix_offer(cn_of(*challenge))});
    }
    return {};
  }
  std::string state_reply() {
    std::lock_guard lock(mutex);
    return (said_bye ? second : first).reply("fix");
  }
};

// Support asking to watch the screen: the state report's reply announces a
// view session, offered once the studio's challenge is in.
struct ViewDesk : LongPoll {
  Supporter supporter;
  std::mutex mutex;
  bool offered = false;

  std::string poll(const api::testing::FakeService& fake, const std::string& sid) {
    std::lock_guard lock(mutex);
    if (offered || sid != supporter.sid) return {};
    const auto challenge = SupportDesk::posted_signal(fake, "challenge", sid);
    if (!challenge) return {};
    offered = true;
    json::Object element;
    element.set("seq", 1);
    element.set("msg", supporter.view_offer(SupportDesk::cn_of(*challenge)));
    json::Array msgs;
    msgs.push_back(std::move(element));
    json::Object reply;
    reply.set("seq", 1);
    reply.set("msgs", std::move(msgs));
    return json::to_text(reply);
  }
  std::string state_reply() const { return supporter.reply("view"); }
};

// 64 hex digits, as the studio of a test build reads a key.
std::string hex(const help_proto::PublicKey& key) {
  std::string text;
  for (const std::uint8_t byte : key) text += fmt::format("{:02x}", byte);
  return text;
}

// The streamer opens the support chat, as at the page script's start.
const std::string kOpenSupportChat = std::string(kClickSupportTab) + R"(
await zarnell.invoke("auth_start", { email: "a@b.c" });
return tab.getAttribute("aria-selected");
)";

// The streamer lets support watch, in the approval window. The approval
// closes the window and its page, which may take the script's answer with it.
constexpr const char* kApproveView = R"(// window: help-approve
return await zarnell.invoke("help_approve");
)";

constexpr const char* kMainTitle = "^Zarnell Zovuzo$";
constexpr const char* kHelpTitle = "^Zarnell Zovuzo support$";

class HelpWeb : public WebStudioTest {
 protected:
  // What the studio asked of the service, one request a line, for a failure's message.
  std::string requests() const {
    std::string lines;
    for (const auto& seen : fake.seen()) lines += seen.method + " " + seen.target + " " + seen.body + "\n";
    return lines;
  }
  // The service's state report, session events and signal messages, answered by `desk`.
  template <typename Desk>
  void serve(std::shared_ptr<Desk> desk) {
    answer(fake, "/app/studio/v1/support", R"({"messages":[],"unread":0})");
    answer(fake, "/app/studio/v1/support/unread", R"({"unread":0})");
    fake.route("api.zarnell.app", "/app/studio/v1/support/state",
               [desk](const httplib::Request&, httplib::Response& response) {
                 response.set_content(desk->state_reply(), "application/json");
               });
    fake.route("api.zarnell.app", "/app/studio/v1/help/event",
               [](const httplib::Request&, httplib::Response& response) { response.set_content("{}", "application/json"); });
    const api::testing::FakeService* service = &fake;
    fake.route("api.zarnell.app", "/app/studio/v1/help/signal",
               [desk, service](const httplib::Request& request, httplib::Response& response) {
                 if (request.method == "GET") {
                   // A long poll: answered when the studio's next post brings something new, or empty.
                   const std::string sid = request.get_param_value("sid");
                   std::string body = desk->poll(*service, sid);
                   if (body.empty() && desk->wait_for_post()) body = desk->poll(*service, sid);
                   response.set_content(body.empty() ? R"({"msgs":[]})" : body, "application/json");
                   return;
                 }
                 response.set_content("{}", "application/json");
                 desk->posted();
               });
  }
  bool event_posted(const std::string& sid, std::string_view event, std::string_view reason) const {
    const std::string wanted =
        R"({"sid":")" + sid + R"(","event":")" + std::string(event) + R"(","reason":")" + std::string(reason) + R"("})";
    for (const auto& seen : fake.seen())
      if (seen.target == "/app/studio/v1/help/event" && seen.body == wanted) return true;
    return false;
  }
};

TEST_F(HelpWeb, TheStreamerApprovesAFixAndUndoesItAfterTheSessionEnded) {
  auto desk = std::make_shared<SupportDesk>();
  desk->first.token = "tok";
  desk->second.token = "tok";
  desk->second.fix = desk->first.fix;
  desk->second.sid = kSecondSid;
  serve(desk);

  Studio studio("help-web");
  start_with_service(studio, std::nullopt, {"ZZ_TEST_HELP_FIX_KEY=" + hex(desk->first.fix.pub)});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();

  const std::string sid = desk->first.sid;
  EXPECT_EQ(sorted(*page_answer),
            sorted(R"({"asked":{"sid":")" + sid + R"(","n":2},"approved":null,"chat":{"sid":")" + sid +
                   R"(","text":"Changed: your music volume in Zovuzo","undo":2},"after":40,"end":{"sid":")" + sid +
                   R"(","reason":"bye"},"undone":null,"changedBack":true})"))
      << studio.log_text();
  const auto result = SupportDesk::posted_result(fake, sid, 2);
  ASSERT_TRUE(result);
  const std::string& data = *result;
  EXPECT_NE(data.find(R"("value":40,)"), std::string::npos) << data;
  EXPECT_NE(data.find(R"("changed":true,"takesEffect":"now")"), std::string::npos) << data;

  // The second session runs when the studio quits: its end reaches the service.
  ASSERT_TRUE(wait_for([&] { return event_posted(kSecondSid, "started", "fix"); }, 60s)) << studio.log_text();
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << studio.log_text();
  EXPECT_TRUE(event_posted(kSecondSid, "ended", "exit")) << studio.log_text();
}

// The bar stays on top of everything while support watches; the streamer
// closes the studio's main window behind it, and the studio ends as at any
// quit: the bar goes with it, the process exits with status 0, and the
// service hears the session ended by the exit.
TEST_F(HelpWeb, ClosingTheMainWindowWhileSupportWatchesEndsTheStudio) {
  auto desk = std::make_shared<ViewDesk>();
  desk->supporter.token = "tok";
  serve(desk);

  Studio studio("help-bar-web");
  const fs::path errors = studio.home() / "stderr.txt";
  start_with_service(studio, errors, {"ZZ_TEST_HELP_DESK_KEY=" + hex(desk->supporter.desk.pub)});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  ASSERT_EQ(studio.run_page_script(kOpenSupportChat), R"("true")") << studio.log_text();
  // The question waits in its window; approved there, the bar takes its place.
  const auto help_shown = [](const char* size) {
    return wait_for([&] { return shown_sizes(kHelpTitle) == std::vector<std::string>{size}; }, kHang);
  };
  ASSERT_TRUE(help_shown("520x220")) << ::testing::PrintToString(shown_sizes(kHelpTitle)) << requests()
                                     << studio.log_text();
  fs::remove(studio.home() / "page-answer.json");
  const auto approved = studio.run_page_script(kApproveView);
  ASSERT_TRUE(approved) << studio.log_text();
  ASSERT_TRUE(help_shown("460x64")) << *approved << ::testing::PrintToString(shown_sizes(kHelpTitle))
                                    << studio.log_text();

  // Looked for again while a search fails: the approval's window closing a moment before can vanish in the
  // middle of xdotool's search, which then ends on the X server's BadWindow.
  ASSERT_TRUE(wait_for([] { return close_by_hand(kMainTitle); }, kHang));
  EXPECT_TRUE(wait_for([&] { return !studio.running(); }, kHang)) << studio.log_text();
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << studio.log_text();
  EXPECT_TRUE(event_posted(desk->supporter.sid, "ended", "exit")) << studio.log_text();
  EXPECT_NE(studio.log_text().find("exit teardown done"), std::string::npos) << studio.log_text();
  // No window was left a close to run after it had gone.
  EXPECT_EQ(read_all(errors).find("GLib-GObject"), std::string::npos) << read_all(errors);
}

}  // namespace
