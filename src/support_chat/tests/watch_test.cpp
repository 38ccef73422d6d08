#include "support_chat/watch.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "chat_fixture.hpp"
#include "test_support/eventually.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on
namespace {

using namespace std::chrono_literals;
using Duration = std::chrono::steady_clock::duration;

// Records each wait the watcher asks for and each count it tells, and lets it
// go on at once until the test has seen enough; then it waits for good.
class FakeWatcher final : public Watcher {
 public:
  explicit FakeWatcher(std::size_t waits) : waits_(waits) {}

  boost::asio::awaitable<void> wait(Duration interval) override {
    bool more = true;
    {
      std::lock_guard lock(mutex_);
      asked_.push_back(interval);
      more = asked_.size() < waits_;
    }
    if (more) co_return;
    boost::asio::steady_timer forever(co_await boost::asio::this_coro::executor, 1h);
    co_await forever.async_wait(boost::asio::use_awaitable);
  }
  void unread(std::uint64_t count) override {
    std::lock_guard lock(mutex_);
    told_.push_back(count);
  }

  std::vector<Duration> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  std::vector<std::uint64_t> told() const {
    std::lock_guard lock(mutex_);
    return told_;
  }

 private:
  const std::size_t waits_;
  mutable std::mutex mutex_;
  std::vector<Duration> asked_;
  std::vector<std::uint64_t> told_;
};

class UnreadWatch : public ChatTest {
 protected:
  // Runs the watcher until it asks for its `waits`-th wait.
  FakeWatcher& watch_until(std::size_t waits) {
    watcher = std::make_unique<FakeWatcher>(waits);
    boost::asio::co_spawn(loop.context(), watch(chat, *watcher), boost::asio::detached);
    EXPECT_TRUE(test_support::eventually([&] { return watcher->asked().size() == waits; }));
    return *watcher;
  }
  std::size_t polls() const {
    std::size_t count = 0;
    for (const auto& seen : fake.seen()) count += seen.target == "/app/studio/v1/support/unread";
    return count;
  }

  std::unique_ptr<FakeWatcher> watcher;
  api::testing::Tasks loop;  // ended before the watcher and the fake go
};

TEST(NextWait, DoublesWithinItsBoundsAndResetsOnSuccess) {
  const Backoff backoff;
  EXPECT_EQ(next_wait(10s, false, backoff), 20s);
  EXPECT_EQ(next_wait(80s, false, backoff), 120s);
  EXPECT_EQ(next_wait(120s, false, backoff), 120s);
  EXPECT_EQ(next_wait(1s, false, backoff), 10s);
  EXPECT_EQ(next_wait(120s, true, backoff), 10s);
}

TEST_F(UnreadWatch, FailuresBackOffAndOneSuccessResets) {
  std::atomic<int> calls = 0;
  fake.route("api.zarnell.app", "/app/studio/v1/support/unread",
             [&calls](const httplib::Request&, httplib::Response& response) {
               const bool ok = ++calls > 5;
               response.status = ok ? 200 : 500;
               response.set_content(ok ? R"({"unread":3})" : R"({"error":"x"})", "application/json");
             });
  const auto& seen = watch_until(8);
  EXPECT_EQ(seen.asked(), (std::vector<Duration>{10s, 20s, 40s, 80s, 120s, 120s, 10s, 10s}));
  EXPECT_EQ(seen.told(), (std::vector<std::uint64_t>{3, 3})) << "after every success, also unchanged";
  EXPECT_EQ(polls(), 7u) << "the first poll comes after the first wait";
}

TEST_F(UnreadWatch, OddCountsAreToldAsZero) {
  answer("/unread", 200, R"({"unread":-3})");
  const auto& seen = watch_until(2);
  EXPECT_EQ(seen.told(), (std::vector<std::uint64_t>{0}));
}

TEST_F(UnreadWatch, SignedOutNothingIsSentAndNothingBacksOff) {
  store->put(std::nullopt);
  const auto& seen = watch_until(4);
  EXPECT_EQ(seen.asked(), (std::vector<Duration>{10s, 10s, 10s, 10s}));
  EXPECT_TRUE(seen.told().empty());
  EXPECT_EQ(polls(), 0u);
}

}  // namespace
}  // namespace support_chat