// The front end's live commands against the loopback fake web service: the
// token read before anything is sent, gift icons fetched into the clips
// folder with their links learned, and the job watcher woken only for a clip
// the service accepted.
#include <gtest/gtest.h>

#include <fstream>

#include "api/testing/fake_service.hpp"
#include "library/live.hpp"
#include "token_store/testing/test_stores.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using api::testing::kApiHost;
using api::testing::kMedia;

// Members are initialised in the order they are declared, so `store` has to stay above `studio`,
// which is built on it.
class Live : public api::testing::ServiceTest {
 protected:
  // Commands take the Reach by value but act on the fixture's one studio, which is why tests can
  // inspect its flags afterwards. The folder is named here, not created.
  Reach reach() {
    return Reach{studio, tasks.context().get_executor(), [this] { return std::expected<fs::path, api::ApiError>(clips); }};
  }
  // The handler answers after this call has returned, so it holds copies of the status, body and
  // type. Routing the same host and path again replaces the earlier answer.
  void route(const std::string& host, const std::string& path, int status, std::string body,
             std::string type = "application/json") {
    fake.route(host, path, [status, body, type](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, type);
    });
  }
  // A list and not a map, so that the order of the calls and any repeated id show up in the
  // comparison.
  std::vector<std::pair<std::uint64_t, std::string>> learned;
  LearnIcon learn = [this](std::uint64_t id, const std::string& url) { learned.emplace_back(id, url); };
  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>();
  Zovuzo studio{service, store};
  fs::path clips = dir.path() / "data" / "clips";
};

// The store holds no token here.
TEST_F(Live, EveryCommandButThePhotoSaysSignedOutBeforeSendingAnything) {
  // Gives a success a text of its own, so a command that wrongly succeeds fails the comparison
  // instead of having an absent error read.
  const auto code = [](const auto& answer) { return answer ? std::string("answered") : answer.error().code; };
  EXPECT_EQ(code(tasks.run(live_gifts(reach(), {7}, learn))), "signed_out");
  EXPECT_EQ(code(tasks.run(live_generate(reach(), api::LiveGenerate{"77", "dj", {}, "x", {}}))), "signed_out");
  EXPECT_EQ(code(tasks.run(live_gifter(reach(), "77", std::nullopt))), "signed_out");
  EXPECT_EQ(code(tasks.run(live_status(reach(), "dj"))), "signed_out");
  EXPECT_EQ(code(tasks.run(live_connect(reach(), std::nullopt))), "signed_out");
  // The error code alone would not prove that no request went out; the service's empty record
  // does.
  EXPECT_TRUE(fake.seen().empty());
  EXPECT_TRUE(learned.empty());
}

// One gift for each outcome: 7 has an icon that arrives, 8 a link that answers 404, 9 no link. All
// three are learned, 9 with an empty link, since learning does not depend on the fetch.
TEST_F(Live, GiftsLearnTheirLinksAndCarryTheLocalIconOrNullWhenItCouldNotBeFetched) {
  store->put("tok");
  route(kApiHost, "/app/studio/v1/live/gifts", 200,
        R"({"gifts":[{"id":7,"name":"Rose","iconUrl":")" + kMedia + R"(/rose.png","diamonds":1},)"
        R"({"id":8,"name":"Lion","iconUrl":")" + kMedia + R"(/gone.png","diamonds":500},)"
        R"({"id":9,"name":"Star","diamonds":99}]})");
  route("media.zarnell.app", "/rose.png", 200, "rose icon", "image/png");
  route("media.zarnell.app", "/gone.png", 404, "", "text/plain");
  // A folder already holding the most icons it keeps, all older than the new one.
  fs::create_directories(clips);
  // Numbering from 1000 keeps these names clear of gifts 7 to 9. Each file is a second older than
  // the one before, so the last one written is the oldest.
  for (int i = 0; i < static_cast<int>(kKeptIcons); ++i) {
    const fs::path old = clips / ("gift-" + std::to_string(1000 + i) + ".icon");
    std::ofstream(old) << "old";
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1) - std::chrono::seconds(i));
  }

  const auto gifts = tasks.run(live_gifts(reach(), {7, 8, 9}, learn));
  ASSERT_TRUE(gifts) << gifts.error().code;
  ASSERT_EQ(gifts->size(), 3u);
  EXPECT_EQ((*gifts)[0].iconPath, (clips / "gift-7.icon").string());
  EXPECT_EQ((*gifts)[1].iconPath, std::nullopt);
  EXPECT_EQ((*gifts)[2].iconPath, std::nullopt);
  EXPECT_EQ(learned, (std::vector<std::pair<std::uint64_t, std::string>>{
                         {7, kMedia + "/rose.png"}, {8, kMedia + "/gone.png"}, {9, ""}}));

  // The full folder gains one icon, as the failed fetch leaves none, and loses the oldest, which
  // brings the count back to `kKeptIcons`.
  std::size_t icons = 0;
  for (const auto& entry : fs::directory_iterator(clips)) icons += entry.path().extension() == ".icon" ? 1 : 0;
  EXPECT_EQ(icons, kKeptIcons);
  EXPECT_TRUE(fs::exists(clips / "gift-7.icon"));
  EXPECT_FALSE(fs::exists(clips / ("gift-" + std::to_string(1000 + kKeptIcons - 1) + ".icon")));  // the oldest
}

// The same request is sent twice and only the service's answer differs, so the flags depend on
// that answer and not on the attempt.
TEST_F(Live, OnlyAClipTheServiceAcceptedWakesTheJobWatcher) {
  store->put("tok");
  const api::LiveGenerate request{"77", "dj", {}, "https://p16.tiktokcdn.com/a.png", {}};
  route(kApiHost, "/app/studio/v1/live/generate", 500, R"({"error":"busy","message":"Try again."})");
  EXPECT_FALSE(tasks.run(live_generate(reach(), request)));
  // Has to be checked before the second run, which sets both.
  EXPECT_FALSE(studio.fresh_job.load());
  EXPECT_FALSE(studio.wake_up.take());

  route(kApiHost, "/app/studio/v1/live/generate", 200, R"({"id":"q1","status":"queued"})");
  const auto queued = tasks.run(live_generate(reach(), request));
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->id, "q1");
  EXPECT_TRUE(studio.fresh_job.load());
  EXPECT_TRUE(studio.wake_up.take());
}

}  // namespace
}  // namespace library
