// The download commands and their lists against the loopback fake web
// service: what each answers from the cache without a word to the service,
// the order of its checks, the lists it keeps, and one writer per clip.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "json/write_record.hpp"
#include "library/downloads.hpp"
#include "test_support/held_clock.hpp"
#include "token_store/testing/test_stores.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using namespace std::chrono_literals;

using api::testing::kApiHost;
using api::testing::kMedia;
const std::string kSamples = kMedia + "/battles-media/ai-studio/sample/";
const std::string kBattlesMedia = "https://api.zarnell.app/app/studio/v1/battles/media/";

void answer(httplib::Response& response, int status, std::string body) {
  response.status = status;
  response.set_content(std::move(body), "application/json");
}

class Downloads : public api::testing::ServiceTest {
 protected:
  Reach reach() {
    return Reach{studio, tasks.context().get_executor(), [this] { return std::expected<fs::path, api::ApiError>(clips); },
                 clock};
  }
  void route(const std::string& host, const std::string& path, int status, std::string body) {
    fake.route(host, path, [status, body](const httplib::Request&, httplib::Response& response) {
      answer(response, status, body);
    });
  }
  void media(const std::string& path, std::string bytes) {
    fake.route("media.zarnell.app", path, [bytes](const httplib::Request&, httplib::Response& response) {
      response.set_content(bytes, "video/mp4");
    });
  }
  std::size_t requests(const std::string& target) const {
    std::size_t found = 0;
    for (const auto& seen : fake.seen()) found += seen.target == target ? 1 : 0;
    return found;
  }
  void put_clip(const fs::path& folder, const std::string& id, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / (id + ".mp4")) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string path_of(const std::string& id) const { return (clips / (id + ".mp4")).string(); }
  void sign_in() { store->put("tok"); }
  // The service's own ids; the studio lists them as "battles-" + id.
  void list_battles(const std::vector<std::string>& ids) {
    std::string videos;
    for (const auto& id : ids)
      videos += std::string(videos.empty() ? "" : ",") + R"({"id":")" + id + R"(","name":"n","videoUrl":")" + kBattlesMedia + id +
                R"(.mp4"})";
    route(kApiHost, "/app/studio/v1/battles/videos", 200, R"({"videos":[)" + videos + R"(],"reconnect":true})");
  }
  void list_samples(const std::vector<std::string>& ids) {
    std::string items;
    for (const auto& id : ids)
      items += std::string(items.empty() ? "" : ",") + R"({"id":")" + id + R"(","resultUrl":")" + kSamples + id + R"(.mp4"})";
    route(kApiHost, "/app/studio/v1/samples", 200, R"({"items":[)" + items + "]}");
    for (const auto& id : ids) media("/battles-media/ai-studio/sample/" + id + ".mp4", "sample " + id);
  }

  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>();
  Zovuzo studio{service, store};
  fs::path clips = dir.path() / "data" / "clips";
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>();
};

// Only the code matters where the service writes the message.
std::expected<std::string, std::string> code_of(const std::expected<std::string, api::ApiError>& answer) {
  if (answer) return *answer;
  return std::unexpected(answer.error().code);
}

TEST_F(Downloads, ACachedLibraryClipIsAnsweredWithoutTheServiceSignedInOrNot) {
  put_clip(clips, "v1", "cached");
  for (const bool signed_in : {false, true}) {
    store->put(signed_in ? std::optional<std::string>("tok") : std::nullopt);
    EXPECT_EQ(tasks.run(clip_download(reach(), "v1")), path_of("v1")) << signed_in;
  }
  EXPECT_TRUE(fake.seen().empty());  // nothing is routed: the service would not answer
}

TEST_F(Downloads, AnUncachedLibraryClipNeedsATokenAValidIdAndAReadyJob) {
  route(kApiHost, "/app/studio/v1/jobs/v2", 200,
        R"({"id":"v2","status":"ready","resultUrl":")" + kMedia + R"(/v2.mp4"})");
  route(kApiHost, "/app/studio/v1/jobs/v3", 200, R"({"id":"v3","status":"processing"})");
  media("/v2.mp4", "library clip");
  EXPECT_EQ(code_of(tasks.run(clip_download(reach(), "v2"))), std::unexpected("signed_out"));

  Zovuzo locked_out{service, std::make_shared<token_store::testing::FailingStore>()};
  const auto keychain = tasks.run(clip_download(Reach{locked_out, tasks.context().get_executor(), reach().clips_dir}, "v2"));
  EXPECT_EQ(keychain.error(), token_store::keychain_error());
  EXPECT_TRUE(fake.seen().empty());

  sign_in();
  EXPECT_EQ(tasks.run(clip_download(reach(), "a/b")).error(), not_found());
  EXPECT_TRUE(fake.seen().empty());
  EXPECT_EQ(code_of(tasks.run(clip_download(reach(), "v3"))), std::unexpected("not_ready"));
  EXPECT_EQ(tasks.run(clip_download(reach(), "v2")), path_of("v2"));
  EXPECT_EQ(read(clips / "v2.mp4"), "library clip");
}

TEST_F(Downloads, SampleIdsAreCheckedBeforeAnythingElse) {
  list_samples({});
  const std::string longest(64, 'a');
  for (const std::string& id : {std::string(), std::string(65, 'a'), std::string("a/b")})
    EXPECT_EQ(tasks.run(sample_download(reach(), id)).error(), not_found()) << id.size();
  EXPECT_TRUE(fake.seen().empty());
  // A valid id of 64 characters goes on to the list, which lacks it.
  EXPECT_EQ(tasks.run(sample_download(reach(), longest)).error(), not_found());
  EXPECT_EQ(requests("/app/studio/v1/samples"), 1u);
}

TEST_F(Downloads, TheSampleListIsReadOnceAMinute) {
  list_samples({"s1", "s2", "s3"});
  EXPECT_EQ(tasks.run(sample_download(reach(), "s1")), path_of("s1"));
  clock->advance(59s);
  EXPECT_EQ(tasks.run(sample_download(reach(), "s2")), path_of("s2"));
  EXPECT_EQ(requests("/app/studio/v1/samples"), 1u);
  clock->advance(1s);
  EXPECT_EQ(tasks.run(sample_download(reach(), "s3")), path_of("s3"));
  EXPECT_EQ(requests("/app/studio/v1/samples"), 2u);
  EXPECT_EQ(read(clips / "s3.mp4"), "sample s3");
  // A cached sample is answered without the list; samples need no token.
  EXPECT_EQ(tasks.run(sample_download(reach(), "s1")), path_of("s1"));
  EXPECT_EQ(requests("/app/studio/v1/samples"), 2u);
}

TEST_F(Downloads, OnlyBattlesVideosListedInThisRunAreDownloaded) {
  sign_in();
  list_battles({"b1", "b2"});
  fake.route(kApiHost, "/app/studio/v1/battles/media/b1.mp4",
             [](const httplib::Request&, httplib::Response& response) { response.set_content("battle", "video/mp4"); });
  EXPECT_EQ(tasks.run(battles_download(reach(), "battles-b1")).error(), not_found());
  EXPECT_TRUE(fake.seen().empty());

  const auto listed = tasks.run(battles_videos(reach()));
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->reconnect);
  ASSERT_EQ(listed->videos.size(), 2u);
  EXPECT_EQ(listed->videos[0].job.id, "battles-b1");
  EXPECT_EQ(tasks.run(battles_download(reach(), "battles-b1")), path_of("battles-b1"));
  EXPECT_EQ(read(clips / "battles-b1.mp4"), "battle");
  EXPECT_EQ(tasks.run(battles_download(reach(), "battles-b3")).error(), not_found());

  // Gone from the service's list since it was listed here.
  list_battles({"b1"});
  EXPECT_EQ(tasks.run(battles_download(reach(), "battles-b2")).error(), not_found());

  // The TikTok link is gone: the list and every listed id with it, a cached one too.
  route(kApiHost, "/app/studio/v1/battles/videos", 403, R"({"code":"tiktok_required","error":"Link TikTok."})");
  const auto refused = tasks.run(battles_videos(reach()));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (api::ApiError{403, "tiktok_required", "Link TikTok.", std::nullopt}));
  EXPECT_EQ(tasks.run(battles_download(reach(), "battles-b1")).error(), not_found());
}

TEST_F(Downloads, BattlesWhileSignedOutAreAnEmptyListAndOtherFailuresKeepTheList) {
  list_battles({"b1"});
  const auto empty = tasks.run(battles_videos(reach()));
  ASSERT_TRUE(empty);
  EXPECT_EQ(json::to_text(json::to_value(*empty)), R"({"videos":[],"reconnect":false})");
  EXPECT_TRUE(fake.seen().empty());

  sign_in();
  ASSERT_TRUE(tasks.run(battles_videos(reach())));
  route(kApiHost, "/app/studio/v1/battles/videos", 500, R"({"code":"server_error"})");
  EXPECT_EQ(tasks.run(battles_jobs(reach())).error().code, "server_error");
  EXPECT_TRUE(studio.battles_listed.with([](const auto& ids) { return ids.contains("battles-b1"); }));
}

TEST_F(Downloads, AdminClipsLandInTheirOwnFolder) {
  const std::string url = kMedia + "/a1.mp4";
  media("/a1.mp4", "admin clip");
  EXPECT_EQ(tasks.run(admin_clip_download(reach(), "a1")).error(), not_found());
  studio.admin_jobs.with([&](auto& jobs) {
    jobs["a1"] = api::Job{.id = "a1", .status = "ready", .resultUrl = url};
    jobs["gone"] = api::Job{.id = "gone", .status = "ready", .resultUrl = url, .hidden = "deleted"};
  });
  EXPECT_EQ(tasks.run(admin_clip_download(reach(), "gone")).error(),
            api::ApiError::local("deleted", "The owner deleted this video."));
  // No token is read for an admin clip.
  EXPECT_EQ(tasks.run(admin_clip_download(reach(), "a1")), (clips / "admin" / "a1.mp4").string());
  EXPECT_EQ(read(clips / "admin" / "a1.mp4"), "admin clip");
  EXPECT_EQ(code_of(tasks.run(clip_download(reach(), "a1"))), std::unexpected("signed_out"));
}

TEST_F(Downloads, TheSampleListHasNoNextPage) {
  list_samples({"s1"});
  put_clip(clips, "s1", "cached");
  const auto page = tasks.run(library_samples(reach()));
  ASSERT_TRUE(page);
  EXPECT_TRUE(json::to_text(json::to_value(*page)).ends_with(R"(,"nextCursor":null})"));
  EXPECT_EQ(page->items.at(0).localPath, path_of("s1"));
  EXPECT_EQ(requests("/app/studio/v1/samples"), 1u);
}

TEST_F(Downloads, ABattlesAndALibraryDownloadOfOneIdMakeOneIntactClip) {
  sign_in();
  list_battles({"b1"});
  const std::string video = "/app/studio/v1/battles/media/b1.mp4";
  const std::string bytes(1 << 20, 'b');
  fake.route(kApiHost, video, [this, bytes](const httplib::Request&, httplib::Response& response) {
    fake.hold();
    response.set_content(bytes, "video/mp4");
  });
  route(kApiHost, "/app/studio/v1/jobs/battles-b1", 200,
        R"({"id":"battles-b1","status":"ready","resultUrl":")" + kBattlesMedia + R"(b1.mp4"})");
  ASSERT_TRUE(tasks.run(battles_videos(reach())));

  auto battles = asio::co_spawn(tasks.context(), battles_download(reach(), "battles-b1"), asio::use_future);
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (requests(video) == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  auto library = asio::co_spawn(tasks.context(), clip_download(reach(), "battles-b1"), asio::use_future);
  while (studio.fetch_locks.users("battles-b1") < 2 && std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  EXPECT_EQ(studio.fetch_locks.users("battles-b1"), 2u);
  fake.release();
  EXPECT_EQ(battles.get(), path_of("battles-b1"));
  EXPECT_EQ(library.get(), path_of("battles-b1"));
  EXPECT_EQ(requests(video), 1u);
  EXPECT_EQ(read(clips / "battles-b1.mp4"), bytes);
}

}  // namespace
}  // namespace library
