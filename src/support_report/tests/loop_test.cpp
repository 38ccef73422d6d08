#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "api/testing/fake_service.hpp"
#include "json/parse.hpp"
#include "support_report/run.hpp"
#include "support_state/ui.hpp"
#include "test_support/eventually.hpp"
#include "test_support/log_lines.hpp"

namespace support_report {

using namespace support_state;  // the report and the front end's state, which the loop sends
namespace {

using namespace std::chrono_literals;
using test_support::eventually;

// Remote support as the loop sees it: signed in or not, and the replies it hands on.
class FakeLink final : public Link {
 public:
  explicit FakeLink(api::Api api) : api_(std::move(api)) {}

  boost::asio::awaitable<std::optional<help_app::Endpoint>> endpoint() override {
    ++asked;
    if (!signed_in) co_return std::nullopt;
    co_return help_app::Endpoint{api_, "device-token"};
  }
  boost::asio::awaitable<void> on_reply(std::optional<json::Value> reply, bool chat_open, std::string token) override {
    std::lock_guard lock(mutex_);
    replies.push_back({reply.has_value(), chat_open, std::move(token)});
    co_return;
  }

  struct Reply {
    bool had_json;
    bool chat_open;
    std::string token;
  };
  std::vector<Reply> taken() {
    std::lock_guard lock(mutex_);
    return replies;
  }

  std::atomic<bool> signed_in = true;
  std::atomic<int> asked = 0;

 private:
  api::Api api_;
  std::mutex mutex_;
  std::vector<Reply> replies;
};

class ReportLoop : public api::testing::ServiceTest {
 protected:
  void answer(int status, std::string body) {
    fake.route("api.zarnell.app", std::string(kPath), [status, body](const httplib::Request&, httplib::Response& r) {
      r.status = status;
      r.set_content(body, "application/json");
    });
  }
  void start(Intervals intervals) {
    boost::asio::co_spawn(loop.context(), report_loop(link, ui, wake, "1.4.0-beta.2", intervals), boost::asio::detached);
  }
  // The chat flag of every report the fake received, oldest first.
  std::vector<bool> reports() const {
    std::vector<bool> flags;
    for (const auto& seen : fake.seen()) {
      if (seen.target != kPath) continue;
      const auto body = json::parse(seen.body);
      flags.push_back(body && *body->if_object()->find("chatOpen")->if_bool());
    }
    return flags;
  }

  std::optional<bool> last_report() const {
    const auto flags = reports();
    return flags.empty() ? std::nullopt : std::optional<bool>(flags.back());
  }

  static constexpr std::string_view kPath = "/app/studio/v1/support/state";
  UiState ui;
  shell::Wake wake;
  FakeLink link{service};
  api::testing::Tasks loop;  // ended before the fake goes
};

TEST_F(ReportLoop, ReportsAtOnceThenEachIntervalAndHandsRepliesOn) {
  answer(200, R"({"remoteHelp":false})");
  start({.normal = 20ms, .chat_open = 1h});
  ASSERT_TRUE(eventually([&] { return link.taken().size() >= 3; }));
  const auto first = fake.seen().front();
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.headers.find("Authorization")->second, "Bearer device-token");
  const auto body = json::parse(first.body);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body->if_object()->find("appVersion")->if_string(), "1.4.0");
  const auto reply = link.taken().front();
  EXPECT_TRUE(reply.had_json);
  EXPECT_FALSE(reply.chat_open);
  EXPECT_EQ(reply.token, "device-token");
}

TEST_F(ReportLoop, TheChatFlagBringsReportsForwardAndSetsTheInterval) {
  answer(200, "{}");
  start({.normal = 1h, .chat_open = 20ms});
  ASSERT_TRUE(eventually([&] { return reports().size() == 1; }));

  std::atomic<int> ended = 0;
  take_ui(ui, wake, "library", "idle", true, [&] { ++ended; });
  ASSERT_TRUE(eventually([&] { return reports().size() >= 4; })) << "open: a report at once, then every 20 ms";
  take_ui(ui, wake, "library", "idle", false, [&] { ++ended; });
  ASSERT_TRUE(eventually([&] { return last_report() == false; })) << "closing brings one forward";
  take_ui(ui, wake, "library", "idle", true, [&] { ++ended; });
  ASSERT_TRUE(eventually([&] { return last_report() == true; }));

  // After the close the hour-long interval held: one closed report between the open ones.
  const auto flags = reports();
  EXPECT_FALSE(flags.front());
  EXPECT_EQ(std::count(flags.begin() + 1, flags.end(), false), 1);
  EXPECT_EQ(ended, 1);
}

TEST_F(ReportLoop, ClosedTwiceEndsTheSessionTwiceAndWakesOnce) {
  ui.store(Ui{"create", "idle", true});
  std::vector<int> ends;
  take_ui(ui, wake, "create", "idle", false, [&] { ends.push_back(1); });
  take_ui(ui, wake, "create", "idle", false, [&] { ends.push_back(2); });
  EXPECT_EQ(ends, (std::vector<int>{1, 2}));
  EXPECT_TRUE(wake.take());
  EXPECT_FALSE(wake.take());
  take_ui(ui, wake, "create", "idle", false, [] {});
  EXPECT_FALSE(wake.take()) << "no change, no wake";
}

TEST_F(ReportLoop, SignedOutSendsNothingAndTriesAgainAfterTheInterval) {
  answer(200, "{}");
  link.signed_in = false;
  start({.normal = 10ms, .chat_open = 1h});
  ASSERT_TRUE(eventually([&] { return link.asked >= 3; }));
  EXPECT_TRUE(reports().empty());
  link.signed_in = true;
  ASSERT_TRUE(eventually([&] { return !reports().empty(); }));
}

TEST_F(ReportLoop, AFailedPostIsDroppedWithoutAWord) {
  test_support::LogLines log;
  answer(500, R"({"error":"boom"})");
  start({.normal = 10ms, .chat_open = 1h});
  ASSERT_TRUE(eventually([&] { return reports().size() >= 3; }));
  EXPECT_TRUE(link.taken().empty());
  EXPECT_EQ(log.take(), "");
}

TEST(Interval, FollowsTheReportedChatFlag) {
  const Intervals intervals;
  EXPECT_EQ(interval_after(std::nullopt, intervals), 15s);
  EXPECT_EQ(interval_after(Ui{}, intervals), 15s);
  EXPECT_EQ(interval_after(Ui{"create", "idle", true}, intervals), 3s);
}

}  // namespace
}  // namespace support_report