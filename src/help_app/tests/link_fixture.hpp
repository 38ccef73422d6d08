#pragma once
// Remote support on a headless studio: the fake web service on loopback
// serves the signal poll from a script and records every post; the media hook,
// the settings owners and the fix host are fakes; intervals are short.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "help_fix/testing/fake_host.hpp"
#include "api/testing/fake_service.hpp"
#include "fake_owners.hpp"
#include "help_app/help_app.hpp"
#include "help_app/link.hpp"
#include "help_app/wire.hpp"
#include "json/parse.hpp"
#include "json/path.hpp"
#include "shell/app.hpp"
#include "help_app/testing/supporter.hpp"
#include "test_support/eventually.hpp"

namespace help_app::testing {

using namespace std::chrono_literals;
using test_support::eventually;

// A media hook that starts (once the test lets it) or fails, and records its calls.
class FakeMedia final : public help_app::media::HelpMedia {
 public:
  bool fails = false;

  std::expected<help_app::media::Started, std::string> start(std::string, std::string, help_app::media::OnEvent on_event) override {
    note("start");
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, 10s, [this] { return open_; });
    if (fails) return std::unexpected(std::string("broken"));
    on_event_ = std::move(on_event);
    return help_app::media::Started{"answer-sdp", {0, 0, 1080, 1920}};
  }
  void add_ice(json::Value candidate) override { note("ice " + json::to_text(candidate)); }
  void send(std::string text) override { note("send " + text); }
  void stop() override { note("stop"); }

  void let_start() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void report(help_app::media::MediaEvent event) {
    help_app::media::OnEvent callback;
    {
      std::lock_guard lock(mutex_);
      callback = on_event_;
    }
    callback(std::move(event));
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::size_t count(std::string_view prefix) {
    std::size_t n = 0;
    for (const auto& call : calls()) n += call.starts_with(prefix);
    return n;
  }

 private:
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  help_app::media::OnEvent on_event_;
  std::vector<std::string> calls_;
};

// The poll answers still to give, and whether event posts are held unanswered.
struct Script {
  std::mutex mutex;
  std::condition_variable added;
  std::deque<std::pair<int, std::string>> answers;
  std::atomic<bool> hold_events = false;
};

// A window layer that keeps the windows it made, or refuses as told.
class FakeWindows final : public WindowLayer {
 public:
  std::atomic<bool> refuse = false;
  // A closed window stands until `vanish`, as a real one stays until the
  // event loop has destroyed it.
  std::atomic<bool> close_later = false;
  std::optional<shell::Monitor> monitor;

  bool exists(std::string_view label) override {
    std::lock_guard lock(mutex_);
    return open_.contains(std::string(label));
  }
  std::expected<void, std::string> create(const shell::WindowConfig& config) override {
    std::lock_guard lock(mutex_);
    if (refuse) return std::unexpected(std::string("no windows here"));
    open_.insert(config.label);
    made.push_back(config);
    return {};
  }
  std::optional<shell::Monitor> monitor_of(std::string_view) override { return monitor; }
  std::expected<void, std::string> move(std::string_view label, shell::Point position) override {
    std::lock_guard lock(mutex_);
    moves.push_back(std::string(label) + " " + std::to_string(position.x) + "," + std::to_string(position.y));
    return {};
  }
  // Closed at once unless `close_later`; the destroy event is the test's to deliver.
  void close(std::string_view label) override {
    if (!close_later) vanish(label);
  }
  // The window is gone: closed by the user, or at last by the event loop.
  void vanish(std::string_view label) {
    std::lock_guard lock(mutex_);
    open_.erase(std::string(label));
  }

  std::vector<shell::WindowConfig> made;
  std::vector<std::string> moves;

 private:
  std::mutex mutex_;
  std::set<std::string> open_;
};

class LinkTest : public api::testing::ServiceTest {
 protected:
  LinkTest() {
    // The handlers own what they read: the service outlives this fixture's members.
    fake.route("api.zarnell.app", std::string(kSignalPath),
               [script = script_](const httplib::Request& request, httplib::Response& response) {
                 if (request.method == "POST") return answer(response, 200, "{}");
                 std::unique_lock lock(script->mutex);
                 script->added.wait_for(lock, 100ms, [&] { return !script->answers.empty(); });
                 if (script->answers.empty()) return answer(response, 200, R"({"msgs":[]})");
                 auto [status, body] = script->answers.front();
                 script->answers.pop_front();
                 answer(response, status, body);
               });
    fake.route("api.zarnell.app", std::string(kEventPath),
               [script = script_, service = &fake](const httplib::Request&, httplib::Response& response) {
                 if (script->hold_events) service->hold();
                 answer(response, 200, "{}");
               });
  }

  // Builds the studio and its link; `change` edits the parts first.
  void start(const std::function<void(Parts&)>& change = {}) {
    shell::Config config;
    config.identifier = "zz-help-app-test";
    auto built = shell::Builder().build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
    Parts parts;
    parts.media = media;
    parts.fix_key = supporter.fix.pub;
    parts.executor = [this] {
      auto host = std::make_unique<help_fix::testing::FakeHost>();
      host->folder = dir.path();
      return std::make_unique<help_fix::Executor>(std::move(host));
    };
    parts.owners = owners;
    parts.windows = windows;
    parts.endpoint = [this] { return endpoint(); };
    parts.emit = [this](std::string_view event, std::string payload) {
      std::lock_guard lock(mutex_);
      emitted_.push_back(std::string(event) + " " + payload);
    };
    parts.intervals = {20ms, 50ms, 20ms, 2000ms};
    if (change) change(parts);
    ASSERT_TRUE(install(*app, std::move(parts)));
    help_app::start(*app);
  }

  boost::asio::awaitable<std::optional<Endpoint>> endpoint() {
    ++endpoint_asked;
    if (signed_out) co_return std::nullopt;
    co_return Endpoint{service, kToken};
  }

  static void answer(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    if (!body.empty()) response.set_content(body, "application/json");
  }

  // The next poll answers, in order.
  void script(int status, std::string body) {
    std::lock_guard lock(script_->mutex);
    script_->answers.emplace_back(status, std::move(body));
    script_->added.notify_all();
  }
  // One poll answer carrying `messages` with the next sequence numbers.
  void send(const std::vector<json::Object>& messages) {
    json::Array msgs;
    for (const auto& message : messages) {
      json::Object element;
      element.set("seq", ++seq_);
      element.set("msg", message);
      msgs.push_back(std::move(element));
    }
    json::Object reply;
    reply.set("seq", seq_);
    reply.set("msgs", std::move(msgs));
    script(200, json::to_text(reply));
  }

  // The state report's reply reaching remote support.
  void report(const std::string& reply) {
    tasks.run(on_reply(*app, json::parse(reply).value(), true, kToken));
  }

  std::vector<json::Value> posted(std::string_view path) const {
    std::vector<json::Value> bodies;
    for (const auto& seen : fake.seen())
      if (seen.method == "POST" && seen.target == path) bodies.push_back(json::parse(seen.body).value());
    return bodies;
  }
  std::vector<std::string> polls() const {
    std::vector<std::string> targets;
    for (const auto& seen : fake.seen())
      if (seen.method == "GET") targets.push_back(seen.target);
    return targets;
  }
  // The last signal message posted with member "t" and, when given, "n".
  std::optional<json::Value> signal(std::string_view t, std::optional<std::uint64_t> n = {}) const {
    std::optional<json::Value> last;
    for (const auto& body : posted(kSignalPath)) {
      const json::Value& msg = *body.if_object()->find("msg");
      const json::Value* kind = msg.if_object()->find("t");
      if (!kind || !kind->is_string() || kind->if_string()->view() != t) continue;
      const json::Value* number = msg.if_object()->find("n");
      if (n && (!number || !number->if_unsigned() || *number->if_unsigned() != *n)) continue;
      last = msg;
    }
    return last;
  }
  bool event_posted(std::string_view text) const {
    for (const auto& body : posted(kEventPath))
      if (json::to_text(body) == text) return true;
    return false;
  }
  std::vector<std::string> emitted() {
    std::lock_guard lock(mutex_);
    return emitted_;
  }
  bool was_emitted(std::string_view line) {
    for (const auto& e : emitted())
      if (e == line) return true;
    return false;
  }

  // The nonce of the current session's challenge once it reached the service.
  std::string challenge() {
    std::optional<json::Value> message;
    const auto current = [&] {
      message = signal("challenge");
      return message && message->if_object()->find("sid")->if_string()->view() == supporter.sid;
    };
    EXPECT_TRUE(eventually(current));
    if (!current()) return {};
    return std::string(message->if_object()->find("cn")->if_string()->view());
  }
  json::Object bye() const {
    json::Object message;
    message.set("t", "bye");
    message.set("sid", supporter.sid);
    return message;
  }

  help_session::Phase phase() {
    return link(*app).with_driver([](Driver& d) { return d.core.phase(); });
  }

  std::shared_ptr<Script> script_ = std::make_shared<Script>();
  Supporter supporter;
  std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>();
  std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
  std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
  std::atomic<bool> signed_out = false;
  std::atomic<int> endpoint_asked = 0;
  std::unique_ptr<shell::App> app;

 private:
  std::mutex mutex_;
  std::uint64_t seq_ = 0;
  std::vector<std::string> emitted_;

 protected:
  // Declared last: the studio's tasks end before the script they read goes.
  struct AppEnd {
    std::unique_ptr<shell::App>& app;
    ~AppEnd() { app.reset(); }
  } app_end{app};
};

}  // namespace help_app::testing
