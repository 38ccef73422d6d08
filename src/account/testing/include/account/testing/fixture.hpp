#pragma once
// The account's commands against the fake web service of the API tests, with
// a token store in memory, services that record the order of their calls,
// and the studio's two pools (tasks, and the blocking pool for the store).
#include <pthread.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/commands.hpp"
#include "api/testing/fake_service.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/library.hpp"
#include "shell/runtime.hpp"
#include "token_store/testing/test_stores.hpp"

namespace account::testing {

using namespace std::chrono_literals;
using token_store::testing::FailingStore;
using token_store::testing::MemoryStore;

// Records each call by name (with its argument where it has one), in order.
class RecordingServices : public Services {
 public:
  // Plays the browser: called with the page, on the sign-in's task.
  std::function<std::expected<void, std::string>(const std::string& url)> browser =
      [](const std::string&) -> std::expected<void, std::string> { return {}; };

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  void stagelink_follow(const AccountStatus& state) override { note("stagelink_follow", state); }
  void scenes_follow(const AccountStatus& state) override { note("scenes_follow", state); }
  void show_out_allow(bool allowed) override { note(allowed ? "show_out_allow(true)" : "show_out_allow(false)"); }
  void show_out_sync() override { note("show_out_sync"); }
  void help_end(std::string_view reason) override { note("help_end(" + std::string(reason) + ")"); }
  void follow_remote(bool on) override { note(on ? "follow_remote(true)" : "follow_remote(false)"); }
  void scenes_sign_out() override { note("scenes_sign_out"); }
  void stage_reset() override { note("stage_reset"); }
  void forget_battles() override { note("forget_battles"); }
  void forget_admin() override { note("forget_admin"); }
  std::expected<void, std::string> open_in_browser(const std::string& url) override {
    note("open_in_browser");
    return browser(url);
  }
  void raise_main() override { note("raise_main"); }

 private:
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  void note(const char* name, const AccountStatus& state) {
    note(std::string(name) + "(" + (state.signed_in ? "signed in" : "signed out") + ")");
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// A store that fails the test when it is called off the blocking pool.
class PoolCheckedStore : public MemoryStore {
 public:
  using MemoryStore::MemoryStore;
  std::expected<std::optional<std::string>, api::ApiError> get() const override {
    check();
    return MemoryStore::get();
  }
  std::expected<void, api::ApiError> set(const std::string& token) override {
    check();
    return MemoryStore::set(token);
  }
  std::expected<void, api::ApiError> clear() override {
    check();
    return MemoryStore::clear();
  }

 private:
  static void check() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_TRUE(std::string_view(name).starts_with("blocking-")) << "store called on " << name;
  }
};

inline json::Value parsed(std::string_view text) {
  return *json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Keep});
}

// A route that answers `status` with a JSON body (none when empty).
inline api::testing::Route reply(int status, std::string body = {}) {
  return [status, body](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    if (!body.empty()) response.set_content(body, "application/json");
  };
}

inline const std::string kMe = "/app/znq/v1/me";
inline const std::string kDevice = "/app/znq/v1/device";
inline const std::string kSignOut = "/app/znq/v1/auth/signout";
inline const std::string kEmailStart = "/app/znq/v1/auth/email/start";
inline const std::string kEmailVerify = "/app/znq/v1/auth/email/verify";
inline const std::string kTiktokStart = "/app/znq/v1/auth/tiktok/start";
inline const std::string kTiktokComplete = "/app/znq/v1/auth/tiktok/complete";
inline const std::string kTiktokUnlink = "/app/znq/v1/auth/tiktok/unlink";

inline const std::string kSignedOutJson =
    R"({"signedIn":false,"email":null,"tiktok":null,"isAdmin":false,"liveCaptions":false,"phoneSend":false,)"
    R"("labs":{"roomfx":false,"stage":false},"upload":false})";

class AccountTest : public api::testing::ServiceTest {
 protected:
  void TearDown() override { runtime.stop(); }

  Context context() { return Context{*studio, services, runtime.blocking_executor()}; }

  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    auto future = boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future);
    if (future.wait_for(60s) != std::future_status::ready) throw std::runtime_error("task hung");
    return future.get();
  }

  // The requests the fake received for `path` (no query), as "METHOD path".
  std::vector<api::testing::Seen> requests(const std::string& path) const {
    std::vector<api::testing::Seen> found;
    for (auto& seen : fake.seen())
      if (seen.target.substr(0, seen.target.find('?')) == path) found.push_back(seen);
    return found;
  }
  // The bearer token of a request, or "none".
  static std::string bearer(const api::testing::Seen& seen) {
    auto found = seen.headers.find("Authorization");
    return found == seen.headers.end() ? "none" : found->second;
  }

  std::shared_ptr<PoolCheckedStore> store = std::make_shared<PoolCheckedStore>();
  std::shared_ptr<library::Zovuzo> studio = std::make_shared<library::Zovuzo>(service, store);
  RecordingServices services;
  shell::Runtime runtime{2, 2};
};

inline std::string json_text(const AccountStatus& state) { return json::to_text(state.to_value()); }

}  // namespace account::testing
