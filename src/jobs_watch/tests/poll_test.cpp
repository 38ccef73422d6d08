// The job watcher against the loopback fake web service, with a held clock,
// a token store in memory and the page's events recorded.
#include "jobs_watch/poll.hpp"

#include <gtest/gtest.h>

#include <memory>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "api/no_key.hpp"
#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "test_support/held_clock.hpp"
#include "token_store/testing/test_stores.hpp"

namespace jobs_watch {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using namespace std::chrono_literals;

const std::string kJobs = "/app/studio/v1/jobs";

struct Event {
  std::string name;
  std::string payload;
};

class FakeSurroundings final : public Surroundings {
 public:
  FakeSurroundings(library::Zovuzo& studio, asio::io_context& context, fs::path clips)
      : Surroundings(std::make_shared<test_support::HeldClock>()), folder(std::move(clips)), studio_(studio),
        context_(context) {}

  asio::any_io_executor blocking() override { return context_.get_executor(); }
  std::expected<fs::path, api::ApiError> clips_dir() override {
    if (!folder) return std::unexpected(library::cache_failure());
    return *folder;
  }
  void emit(std::string_view event, const std::string& payload) override {
    std::lock_guard hold(mutex_);
    events_.push_back({std::string(event), payload});
  }
  // Background caching refers to these surroundings: they outlast it.
  ~FakeSurroundings() override { settle(); }
  // Waits for the background caching to end. While its runtime runs: a task
  // left when the runtime stops never ends, and the wait runs out.
  void settle() const {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (caching_.load() > 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  void cache(api::Job job) override {
    ++caching_;
    asio::co_spawn(context_, cache_in_background(studio_, *this, std::move(job)),
                   [this](const std::exception_ptr&) { --caching_; });
  }

  std::vector<Event> events() const {
    std::lock_guard hold(mutex_);
    return events_;
  }
  std::size_t count(const std::string& name) const {
    std::size_t found = 0;
    for (const Event& event : events()) found += event.name == name ? 1 : 0;
    return found;
  }
  bool wait_for(const std::string& name, std::size_t count_wanted) const {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (count(name) < count_wanted)
      if (std::chrono::steady_clock::now() > limit) return false;
      else std::this_thread::yield();
    return true;
  }

  std::optional<fs::path> folder;

 private:
  library::Zovuzo& studio_;
  asio::io_context& context_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::atomic<int> caching_{0};
};

// Counts the token reads, each counted once it has read.
class CountingStore final : public token_store::testing::MemoryStore {
 public:
  std::expected<std::optional<std::string>, api::ApiError> get() const override {
    auto token = MemoryStore::get();
    ++reads;
    return token;
  }
  mutable std::atomic<int> reads = 0;
};

class Watcher : public api::testing::ServiceTest {
 protected:
  void SetUp() override {
    (void)store->set("tok");
    serve_jobs();
  }
  // A watch still running when the case ends would next reach `around`,
  // which goes before the runtime that resumes it. A clip still caching
  // ends first: the stopped runtime would never end it.
  void TearDown() override {
    around.settle();
    watching.stop();
  }
  // The jobs page answers with `jobs_body` (under a lock, as the test changes it).
  void serve_jobs() {
    fake.route("api.zarnell.app", kJobs, [this](const httplib::Request&, httplib::Response& response) {
      std::string body;
      {
        std::lock_guard hold(mutex);
        body = jobs_body;
      }
      if (hold_jobs) fake.hold();
      response.set_content(body, "application/json");
    });
  }
  void set_jobs(std::string body) {
    std::lock_guard hold(mutex);
    jobs_body = std::move(body);
  }
  std::size_t polls() const {
    std::size_t found = 0;
    for (const auto& seen : fake.seen()) found += seen.target.starts_with(kJobs + "?") ? 1 : 0;
    return found;
  }
  bool wait_for_polls(std::size_t count, std::chrono::milliseconds within = 20s) const {
    const auto limit = std::chrono::steady_clock::now() + within;
    while (polls() < count)
      if (std::chrono::steady_clock::now() > limit) return false;
      else std::this_thread::yield();
    return true;
  }
  std::optional<Clock::duration> poll(Watch& watch) { return tasks.run(read_once(*studio, around, watch)); }
  void start_watching() {
    asio::co_spawn(watching.context(), watch(*studio, around), asio::detached);
  }

  std::mutex mutex;
  std::string jobs_body = R"({"items":[]})";
  std::atomic<bool> hold_jobs = false;
  std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
  std::unique_ptr<library::Zovuzo> studio = std::make_unique<library::Zovuzo>(service, store);
  fs::path clips = dir.path() / "clips";
  api::testing::Tasks watching;  // the watcher's own runtime, ended before the studio goes
  FakeSurroundings around{*studio, watching.context(), clips};
};

const std::string kVideo = "https://media.zarnell.app/v.mp4";
const std::string kStill = "https://media.zarnell.app/v.webp";

std::string page(const std::string& status) {
  return R"({"items":[{"id":"v1","status":")" + status + R"(","resultUrl":")" + kVideo + R"(","stillUrl":")" + kStill +
         R"("},{"id":"gone","status":"ready","hidden":"deleted"}],"nextCursor":"c2"})";
}

TEST_F(Watcher, APageIsAnnouncedWithPostersAndAClipThatBecomesReadyIsCachedOnce) {
  fake.route("media.zarnell.app", "/v.webp", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("poster", "image/webp");
  });
  fake.route("media.zarnell.app", "/v.mp4", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("clip", "video/mp4");
  });
  Watch watch;
  set_jobs(page("processing"));
  EXPECT_EQ(poll(watch), Clock::duration(kFastPoll));
  set_jobs(page("ready"));
  EXPECT_EQ(poll(watch), Clock::duration(kSlowPoll));
  ASSERT_TRUE(around.wait_for("studio://clip-cached", 1));

  // The clip download runs beside the watcher: its event may come first.
  std::vector<std::string> jobs, cached;
  for (const Event& event : around.events())
    (event.name == "studio://jobs" ? jobs : cached).push_back(event.payload);
  ASSERT_EQ(jobs.size(), 2u);
  const std::string poster = (clips / "v1.still.webp").string();
  EXPECT_EQ(jobs[0], R"({"items":[{"id":"v1","status":"processing","style":"","createdAt":0,"creditType":"",)"
                               R"("resultUrl":")" + kVideo + R"(","sample":false,"sound":false,"stillUrl":")" + kStill +
                                   R"(","localPath":null,"posterPath":")" + poster +
                                   R"("}],"nextCursor":"c2","finished":[],"ready":[]})");
  EXPECT_NE(jobs[1].find(R"("finished":["v1"],"ready":["v1"])"), std::string::npos) << jobs[1];
  EXPECT_EQ(cached, std::vector<std::string>{R"({"id":"v1","path":")" + (clips / "v1.mp4").string() + R"("})"});
  // One poster fetch: the second poll's change found the file in place.
  std::size_t still_requests = 0;
  for (const auto& seen : fake.seen()) still_requests += seen.target == "/v.webp" ? 1 : 0;
  EXPECT_EQ(still_requests, 1u);
}

TEST_F(Watcher, AHiddenJobIsForgottenAndCountsAsNewWhenItComesBack) {
  Watch watch;
  set_jobs(R"({"items":[{"id":"h","status":"ready"}]})");
  poll(watch);
  set_jobs(R"({"items":[{"id":"h","status":"ready","hidden":"archived"}]})");
  poll(watch);
  EXPECT_TRUE(watch.seen.empty());
  set_jobs(R"({"items":[{"id":"h","status":"ready"}]})");
  poll(watch);
  EXPECT_NE(around.events().back().payload.find(R"("ready":["h"])"), std::string::npos);
}

TEST_F(Watcher, FailuresEndThePollWithTheirOwnWaits) {
  Watch watch;
  watch.fast_until = around.now() + kFastWindow;
  watch.primed = true;
  // An unreadable page and a missing clips folder keep the watch and emit nothing.
  set_jobs("[]");
  EXPECT_EQ(poll(watch), Clock::duration(kFastPoll));
  set_jobs(R"({"items":[]})");
  around.folder.reset();
  EXPECT_EQ(poll(watch), Clock::duration(kFastPoll));
  EXPECT_TRUE(watch.primed);
  around.folder = clips;

  fake.route("api.zarnell.app", kJobs, [](const httplib::Request&, httplib::Response& response) {
    response.status = 429;
    response.set_content(R"({"code":"slow_down","retryAfter":0})", "application/json");
  });
  EXPECT_EQ(poll(watch), Clock::duration(0s));
  fake.route("api.zarnell.app", kJobs, [](const httplib::Request&, httplib::Response& response) {
    response.status = 429;
    response.set_content(R"({"code":"slow_down","retryAfter":18446744073709551615})", "application/json");
  });
  EXPECT_EQ(poll(watch), std::nullopt);  // beyond the clock: endless
  EXPECT_TRUE(around.events().empty());

  // Signed out at the service: reset, the no-key set emptied, the page told.
  studio->api.no_keys()->note(api::Job{.id = "k", .noKey = true});
  fake.route("api.zarnell.app", kJobs, [](const httplib::Request&, httplib::Response& response) {
    response.status = 401;
  });
  EXPECT_EQ(poll(watch), std::nullopt);
  EXPECT_FALSE(watch.primed);
  EXPECT_FALSE(watch.fast_until);
  EXPECT_FALSE(studio->api.no_keys()->contains("k.mp4"));
  ASSERT_EQ(around.events().size(), 1u);
  EXPECT_EQ(around.events()[0].name, "studio://jobs-signed-out");
  EXPECT_EQ(around.events()[0].payload, "null");

  // No token: reset, and nothing is sent.
  (void)store->clear();
  watch.primed = true;
  const std::size_t sent = fake.seen().size();
  EXPECT_EQ(poll(watch), std::nullopt);
  EXPECT_FALSE(watch.primed);
  EXPECT_EQ(fake.seen().size(), sent);
  EXPECT_EQ(around.events().size(), 1u);
}

TEST_F(Watcher, AWakeEndsTheLongWaitAndWakesDuringAPollGiveOneMorePoll) {
  start_watching();
  ASSERT_TRUE(around.wait_for("studio://jobs", 1));  // every job ready: 30 seconds to the next
  studio->wake_up.notify();
  ASSERT_TRUE(around.wait_for("studio://jobs", 2));

  hold_jobs = true;
  studio->wake_up.notify();
  ASSERT_TRUE(wait_for_polls(3));
  studio->wake_up.notify();  // two refreshes while the poll runs
  studio->wake_up.notify();
  fake.release();
  ASSERT_TRUE(around.wait_for("studio://jobs", 4));
  EXPECT_FALSE(wait_for_polls(5, 500ms));
}

TEST_F(Watcher, AfterSignOutNothingFollowsUntilAWake) {
  (void)store->clear();
  studio->fresh_job = true;
  start_watching();
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (store->reads == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_EQ(store->reads, 1);
  EXPECT_EQ(polls(), 0u);
  (void)store->set("tok");
  set_jobs(R"({"items":[{"id":"r","status":"ready"}]})");
  studio->wake_up.notify();
  ASSERT_TRUE(around.wait_for("studio://jobs", 1));
  // The first poll after signing in reports nothing ready.
  EXPECT_NE(around.events()[0].payload.find(R"("ready":[])"), std::string::npos);
  EXPECT_FALSE(studio->fresh_job);
}

}  // namespace
}  // namespace jobs_watch
