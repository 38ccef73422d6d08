// Clips and side files fetched into the clips folder from the loopback fake
// web service: one writer per file, the caps, the time limits, the batches
// and the records the page receives.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "json/write_record.hpp"
#include "library/batch.hpp"
#include "library/bounds.hpp"
#include "library/clip_cache.hpp"
#include "library/library.hpp"
#include "token_store/testing/test_stores.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using namespace std::chrono_literals;
using api::testing::Route;

constexpr std::uint64_t kClipCap = 209715200;
const api::ApiError kNotReady = api::ApiError::local("not_ready", "This video is not ready yet.");
const api::ApiError kTooLarge = api::ApiError::local("too_large", "This video is too large to save.");
using api::testing::kMedia;

// `size` bytes of "z", sent in pieces with their length stated.
Route bytes(std::uint64_t size) {
  return [size](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(size, "video/mp4", [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      (void)offset;
      const std::string piece(std::min<std::size_t>(length, 1 << 20), 'z');
      sink.write(piece.data(), piece.size());
      return true;
    });
  };
}

Route text(std::string body) {
  return [body](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/octet-stream");
  };
}

class Fetching : public api::testing::ServiceTest {
 protected:
  // Requests to the media host for `path`.
  std::size_t requests(const std::string& path) const {
    std::size_t found = 0;
    for (const auto& seen : fake.seen()) found += seen.host == "media.zarnell.app" && seen.target == path ? 1 : 0;
    return found;
  }
  // Answers `path` of the media host after the test lets it (`fake.release`).
  void held(const std::string& path, std::string body) {
    fake.route("media.zarnell.app", path, [this, body](const httplib::Request&, httplib::Response& response) {
      fake.hold();
      response.set_content(body, "application/octet-stream");
    });
  }
  void wait_for_requests(const std::string& path, std::size_t count) const {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (requests(path) < count && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  template <typename T>
  std::future<T> start(asio::awaitable<T> task) {
    return asio::co_spawn(tasks.context(), std::move(task), asio::use_future);
  }

  Zovuzo studio{service, std::make_shared<token_store::testing::MemoryStore>()};
  fs::path clips = dir.path() / "data" / "clips";
};

api::Job ready(std::string id, std::string url) { return {.id = std::move(id), .status = "ready", .resultUrl = url}; }

TEST_F(Fetching, TwoFetchesOfOneClipMakeOneRequestAndLeaveNoLock) {
  held("/j1.mp4", "clip bytes");
  auto first = start(studio.fetch_clip(clips, ready("j1", kMedia + "/j1.mp4")));
  wait_for_requests("/j1.mp4", 1);
  auto second = start(studio.fetch_clip(clips, ready("j1", kMedia + "/j1.mp4")));
  EXPECT_TRUE(studio.fetch_locks.in_use("j1"));
  fake.release();
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, clips / "j1.mp4");
  EXPECT_EQ(*b, *a);
  EXPECT_EQ(read(*a), "clip bytes");
  EXPECT_EQ(requests("/j1.mp4"), 1u);
  EXPECT_FALSE(studio.fetch_locks.in_use("j1"));
  EXPECT_EQ(fs::status(clips).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Fetching, ACachedClipAnswersWhateverItsJobSaysAndOtherJobsAreRefused) {
  fs::create_directories(clips);
  std::ofstream(clips / "old.mp4") << "cached";
  struct Case {
    api::Job job;
    std::expected<fs::path, api::ApiError> result;
  };
  const std::string url = kMedia + "/x.mp4";
  for (const auto& [job, result] : std::vector<Case>{
           {{.id = "old", .status = "processing"}, clips / "old.mp4"},
           {{.id = "new", .status = "Ready", .resultUrl = url}, std::unexpected(kNotReady)},
           {{.id = "new", .status = "ready"}, std::unexpected(kNotReady)},
           {ready("a/b", url), std::unexpected(cache_failure())},
           {ready("", url), std::unexpected(cache_failure())},
       })
    EXPECT_EQ(tasks.run(studio.fetch_clip(clips, job)), result) << job.id << " " << job.status;
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(Fetching, AClipOfTheCapIsKeptAndOneByteMoreLeavesNothing) {
  fake.route("media.zarnell.app", "/cap.mp4", bytes(kClipCap));
  fake.route("media.zarnell.app", "/over.mp4", bytes(kClipCap + 1));
  EXPECT_EQ(tasks.run(studio.fetch_clip(clips, ready("over", kMedia + "/over.mp4"))), std::unexpected(kTooLarge));
  EXPECT_FALSE(fs::exists(clips / "over.mp4"));
  EXPECT_FALSE(fs::exists(clips / "over.part"));
  const auto kept = tasks.run(studio.fetch_clip(clips, ready("cap", kMedia + "/cap.mp4")));
  ASSERT_TRUE(kept) << kept.error().debug_text();
  EXPECT_EQ(fs::file_size(*kept), kClipCap);
  EXPECT_FALSE(fs::exists(clips / "cap.part"));
}

api::Job sound(std::string id, std::string url) {
  api::Job job = ready(std::move(id), std::move(url));
  job.sound = true;
  return job;
}

TEST_F(Fetching, OnlyReadySoundsEndingInMp3OrM4aAreFetched) {
  fake.route("media.zarnell.app", "/s.mp3", text("mp3"));
  fake.route("media.zarnell.app", "/s.m4a", text("m4a"));
  api::Job not_ready = sound("q", kMedia + "/s.mp3");
  not_ready.status = "queued";
  std::vector<api::Job> jobs{sound("a", kMedia + "/s.mp3"), sound("b", kMedia + "/s.wav"),
                             sound("c", kMedia + "/s.mp3?x=1"), sound("d", kMedia + "/s.m4a"), not_ready,
                             ready("v", kMedia + "/s.mp3")};
  const auto listed = tasks.run(sound_clips(service, clips, jobs, studio.side_file_locks));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].localPath, (clips / "a.mp3").string());
  EXPECT_EQ(listed[1].localPath, (clips / "d.m4a").string());
  EXPECT_EQ(requests("/s.mp3"), 1u);
  EXPECT_EQ(requests("/s.mp3?x=1"), 0u);
  EXPECT_EQ(requests("/s.m4a"), 1u);
  EXPECT_EQ(fake.seen().size(), 2u);
}

TEST_F(Fetching, OverlappingBatchesOfOneSoundOrIconWriteOneIntactFile) {
  held("/s.mp3", "the whole sound");
  held("/g.png", "the whole icon");
  const std::vector<api::Job> jobs{sound("s", kMedia + "/s.mp3")};
  auto first = start(sound_clips(service, clips, jobs, studio.side_file_locks));
  auto second = start(sound_clips(service, clips, jobs, studio.side_file_locks));
  const api::LiveGift gift{.id = 7, .iconUrl = kMedia + "/g.png"};
  auto icon = start(fetch_gift_icon(service, clips, gift, studio.side_file_locks));
  auto icon_again = start(fetch_gift_icon(service, clips, gift, studio.side_file_locks));
  wait_for_requests("/s.mp3", 1);
  wait_for_requests("/g.png", 1);
  fake.release();
  EXPECT_EQ(first.get().size(), 1u);
  EXPECT_EQ(second.get().size(), 1u);
  EXPECT_EQ(icon.get(), clips / "gift-7.icon");
  EXPECT_EQ(icon_again.get(), clips / "gift-7.icon");
  EXPECT_EQ(read(clips / "s.mp3"), "the whole sound");
  EXPECT_EQ(read(clips / "gift-7.icon"), "the whole icon");
  EXPECT_EQ(requests("/s.mp3"), 1u);
  EXPECT_EQ(requests("/g.png"), 1u);
  EXPECT_FALSE(fs::exists(clips / "s.sound.part"));
  EXPECT_FALSE(fs::exists(clips / "gift-7.part"));
}

TEST_F(Fetching, APosterSlowerThanItsLimitStaysEmptyAndOldPosterPartsAreSwept) {
  held("/slow.webp", "late");
  fake.route("media.zarnell.app", "/fast.webp", text("poster"));
  fs::create_directories(clips);
  const fs::path stale = clips / "old.still.9.part";
  std::ofstream{stale};
  fs::last_write_time(stale, fs::file_time_type::clock::now() - 601s);
  std::ofstream(clips / "cached.mp4") << "clip";
  const std::vector<api::Job> jobs{{.id = "slow", .stillUrl = kMedia + "/slow.webp"},
                                   {.id = "cached", .stillUrl = kMedia + "/fast.webp"},
                                   {.id = "bare"}};
  const auto listed = tasks.run(library::clips(service, clips, jobs, studio.poster_parts, 300ms));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].posterPath, std::nullopt);
  EXPECT_EQ(listed[1].posterPath, (clips / "cached.still.webp").string());
  EXPECT_EQ(listed[1].localPath, (clips / "cached.mp4").string());
  EXPECT_EQ(listed[2].posterPath, std::nullopt);
  EXPECT_EQ(listed[2].localPath, std::nullopt);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(clips / "slow.still.webp"));
}

// A fetch per item number: 0 answers at once, 1 fails abnormally a little
// later, 2 would take ten seconds.
asio::awaitable<batch::Found> uneven(api::Api, fs::path folder, int item) {
  if (item == 0) co_return folder / "0";
  asio::steady_timer timer(co_await asio::this_coro::executor, item == 1 ? 20ms : 10s);
  co_await timer.async_wait(asio::use_awaitable);
  if (item == 1) throw std::runtime_error("fetch failed");
  co_return folder / "2";
}

TEST_F(Fetching, ABatchStopsAtATaskThatFailsAndCancelsTheRest) {
  const auto start_time = std::chrono::steady_clock::now();
  const auto found = tasks.run(batch::run<int>(&uneven, service, clips, {0, 1, 2}, std::chrono::milliseconds(30s)));
  EXPECT_EQ(found, (std::vector<batch::Found>{clips / "0", std::nullopt, std::nullopt}));
  EXPECT_LT(std::chrono::steady_clock::now() - start_time, 5s);
  EXPECT_TRUE(tasks.run(batch::run<int>(&uneven, service, clips, {}, std::chrono::milliseconds(1s))).empty());
}

TEST_F(Fetching, FreshSamplesAreKeptForTheSampleLookUp) {
  const std::string body = R"({"items":[{"id":"s1","style":"x","resultUrl":")" + kMedia +
                           R"(/battles-media/ai-studio/sample/s1.mp4"}]})";
  fake.route("api.zarnell.app", "/app/studio/v1/samples", [body](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/json");
  });
  EXPECT_FALSE(studio.cached_sample("s1", std::chrono::steady_clock::now()));
  const auto jobs = tasks.run(studio.fresh_samples());
  ASSERT_TRUE(jobs);
  ASSERT_EQ(jobs->size(), 1u);
  EXPECT_EQ(studio.cached_sample("s1", std::chrono::steady_clock::now())->id, "s1");
}

TEST(Records, TheJobFiltersKeepTheirOrder) {
  const std::vector<api::Job> page{{.id = "plain"},
                                   {.id = "archived", .hidden = "archived"},
                                   {.id = "sample-deleted", .sample = true, .hidden = "deleted"},
                                   {.id = "deleted", .hidden = "deleted"},
                                   {.id = "other", .hidden = "later"}};
  const auto ids = [](const std::vector<api::Job>& jobs) {
    std::vector<std::string> found;
    for (const auto& job : jobs) found.push_back(job.id);
    return found;
  };
  EXPECT_EQ(ids(library_view(page, false)), (std::vector<std::string>{"plain", "sample-deleted", "other"}));
  EXPECT_EQ(ids(library_view(page, true)), (std::vector<std::string>{"archived", "deleted"}));
}

TEST(Records, ClipsAndPagesAreWrittenWithTheirNulls) {
  const ClipPage page{{Clip{api::Job{.id = "j", .status = "ready"}, std::nullopt, std::nullopt},
                       Clip{api::Job{.id = "k", .status = "ready"}, "/c/k.mp4", "/c/k.still.webp"}},
                      std::nullopt};
  EXPECT_EQ(json::to_text(json::to_value(page)),
            R"({"items":[{"id":"j","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,)"
            R"("sound":false,"localPath":null,"posterPath":null},{"id":"k","status":"ready","style":"",)"
            R"("createdAt":0,"creditType":"","sample":false,"sound":false,"localPath":"/c/k.mp4",)"
            R"("posterPath":"/c/k.still.webp"}],"nextCursor":null})");
  EXPECT_EQ(json::to_text(json::to_value(BattlesClips{})), R"({"videos":[],"reconnect":false})");
}

}  // namespace
}  // namespace library
