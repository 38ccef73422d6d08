// The manifest task and the clip downloads against a fake media host on
// loopback (https with a certificate from a test authority).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "base/files.hpp"
#include "gift_lists.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "show_out/gift_choice.hpp"
#include "show_out/gift_powers.hpp"
#include "test_support/log_lines.hpp"
#include "token_store/testing/test_stores.hpp"

namespace show_out::gift_powers {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Host name the fake service answers for, so the https addresses in the test manifests reach its
// routes.
constexpr const char* kMedia = "media.zarnell.app";
// Kept as a std::string because it serves both as a route path and as the text that requests_for
// compares with a request's target.
const std::string kManifest(kManifestPath);
// The whole log line with its line break. The tests compare it with everything logged, so a second
// line or an added reason would fail them.
constexpr const char* kNotRefreshed = "show: gift clip manifest not refreshed\n";

// A manifest that offers gifts 7 (2000 bytes) and 8 (3000 bytes) from the media host.
const std::string kTwoClips =
    R"({"v":1,"clips":{"7":{"name":"Comet","url":"https://media.zarnell.app/clips/7.mp4","bytes":2000},)"
    R"("8":{"name":"Planet","url":"https://media.zarnell.app/clips/8.mp4","bytes":3000}}})";

// Makes a route that gives the same answer to every request. Content and status are captured by
// copy, since the route runs on after this function has returned.
api::testing::Route body(std::string content, int status = 200) {
  return [content, status](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(content, "application/octet-stream");
  };
}

// Runs a headless app against the fake host. The tests put clips in the app's lists, start a
// refresh or a fetch, wait until in_flight is empty, and then look at files, log lines and the
// requests the host saw.
class GiftFetch : public api::testing::ServiceTest {
 protected:
  void SetUp() override {
    shell::Config config;
    config.identifier = "zz-gift-powers";
    // The managed library state carries the Api that refresh_once later takes out of the app, so
    // it has to be part of the build.
    auto built = shell::Builder()
                     .manage(std::make_shared<library::Zovuzo>(make_api("https://api.zarnell.app"),
                                                               std::make_shared<token_store::testing::MemoryStore>()))
                     .build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
    // The bodies have exactly the sizes that kTwoClips states, 2000 and 3000 bytes. Any other
    // length would make the download count as wrong-sized.
    fake.route(kMedia, "/clips/7.mp4", body(std::string(2000, '7')));
    fake.route(kMedia, "/clips/8.mp4", body(std::string(3000, '8')));
  }
  // The order matters. A route waiting in fake.hold() keeps its clip in in_flight, so without the
  // release first, wait_downloads would use up its 30 seconds and fail. The app goes last, once
  // nothing is downloading for it. It is null here if SetUp failed to build it.
  void TearDown() override {
    fake.release();
    if (app) wait_downloads();
    app.reset();
  }

  // The app's own gift clip lists.
  Giftq lists() { return testing::lists(*gifts_of(*app)); }
  // Replaces the lists as a whole, so learned, reported and in_flight are emptied too. Call it
  // only while nothing downloads, or wait_downloads would see an empty in_flight too early.
  void set_clips(std::vector<GiftClip> clips) { testing::set_clips(*gifts_of(*app), std::move(clips)); }

  // One round of the manifest task, as the start task runs it.
  void refresh_once() {
    const api::Api api = app->state<library::Zovuzo>().api;
    // The coroutine runs on the app's own executor while the test thread blocks on the future,
    // which makes one refresh look like a plain call to the tests.
    auto done = boost::asio::co_spawn(app->runtime().executor(), refresh(*app, api, data_dir), boost::asio::use_future);
    // Checked before get(), which would block without a limit if the refresh hung.
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
    // Rethrows an exception that left the coroutine, so it fails the test instead of being lost.
    done.get();
  }
  // Tests call this right after fetch_missing or a refresh, so it relies on the ids being in
  // in_flight by the time those return, and on their leaving it only when the clip's file is
  // settled.
  void wait_downloads() {
    wait([this] { return lists().in_flight.empty(); });
  }
  // Polls every 10 ms for up to 30 s. The condition is checked once more at the end, and a failure
  // there ends only this function, not the test that called it.
  template <typename Done>
  static void wait(Done done) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(done());
  }
  std::size_t requests_for(const std::string& path) const {
    std::size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& request : fake.seen()) count += request.target == path;
    return count;
  }
  // A missing file gives 0 instead of an exception, so a clip that was not saved shows up as a
  // plain size mismatch.
  static std::uint64_t size_of(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
  }

  std::unique_ptr<shell::App> app;
  // Built from the fixture's temporary folder. clips below is built from data_dir, so these two
  // must stay in this order.
  fs::path data_dir = dir.path() / "data";
  fs::path clips = data_dir / "clips";
  // take() hands over what was logged since the last take, which lets a test check one round at a
  // time.
  test_support::LogLines log;
};

// Follows a good manifest all the way: saved word for word, put in the lists, both clips
// downloaded. A second refresh then asks for the manifest again but not for the clips.
TEST_F(GiftFetch, AnAcceptedManifestIsSavedUsedAndItsClipsFetched) {
  fake.route(kMedia, kManifest, body(kTwoClips));
  fs::create_directories(data_dir);
  refresh_once();
  wait_downloads();

  EXPECT_EQ(base::read_file(data_dir / kManifestFile), kTwoClips);
  const auto offered = parse_manifest(kTwoClips);
  EXPECT_EQ(lists().clips, *offered);
  EXPECT_EQ(size_of(clips / "gift-7.mp4"), 2000u);
  EXPECT_EQ(size_of(clips / "gift-8.mp4"), 3000u);
  // The .part name belongs to a download under way. None may be left once the clip has its final
  // name.
  EXPECT_FALSE(fs::exists(clips / "gift-7.part"));
  EXPECT_EQ(log.take(), "");
  // The media host never sees the device token.
  for (const auto& request : fake.seen()) EXPECT_EQ(request.headers.count("Authorization"), 0u) << request.target;

  // A clip present with the manifest's size is not fetched again.
  refresh_once();
  // Waiting again matters: a wrongly started second download must have reached the host before the
  // requests are counted.
  wait_downloads();
  EXPECT_EQ(requests_for("/clips/7.mp4"), 1u);
  EXPECT_EQ(requests_for(kManifest), 2u);
}

// Whatever is wrong with the answer, the list in memory and the file on disk both stay as they
// were, and one log line says so.
TEST_F(GiftFetch, ARefusedManifestKeepsTheOldListAndItsFile) {
  const std::string old_text = R"({"v":1,"clips":{"9":{"name":"Old","url":"https://media.zarnell.app/9","bytes":1}}})";
  fs::create_directories(clips);
  ASSERT_TRUE(base::write_file_atomic(data_dir / kManifestFile, old_text));
  std::ofstream(clips / "gift-9.mp4") << "9";  // present: nothing to download

  // A valid manifest of 18 bytes followed by kManifestLimit spaces. Only its length can get it
  // refused, and if it were accepted, its empty clip list would replace gift 9.
  const std::string over_limit = R"({"v":1,"clips":{}})" + std::string(kManifestLimit, ' ');
  struct Case {
    std::string name;
    api::testing::Route answer;
  };
  const std::vector<Case> cases = {
      {"bad status", body(kTwoClips, 503)},
      {"not UTF-8", body(R"({"v":1,"clips":{"7":{"name":"\xff","url":"https://a/b/c","bytes":1}}})")},
      {"version 2", body(R"({"v":2,"clips":{}})")},
      {"no answer", [](const httplib::Request&, httplib::Response& response) { response.status = 404; }},
      {"body over the limit, no stated length",
       [&](const httplib::Request&, httplib::Response& response) {
         // A chunked answer has no Content-Length, so the limit can only be noticed while the body
         // is being read. The text goes out in pieces of at most 64 KiB, and done() ends it at the
         // full length.
         response.set_chunked_content_provider("application/json", [&](std::size_t offset, httplib::DataSink& sink) {
           if (offset >= over_limit.size()) {
             sink.done();
             return true;
           }
           return sink.write(over_limit.data() + offset, std::min<std::size_t>(65536, over_limit.size() - offset));
         });
       }},
  };
  for (const auto& [name, answer] : cases) {
    // Each round starts from the old list again, so a case that wrongly changed it cannot affect
    // the next one.
    set_clips(*parse_manifest(old_text));
    fake.route(kMedia, kManifest, answer);
    refresh_once();
    EXPECT_EQ(log.take(), kNotRefreshed) << name;
    EXPECT_EQ(lists().clips, *parse_manifest(old_text)) << name;
    EXPECT_EQ(base::read_file(data_dir / kManifestFile), old_text) << name;
  }
  // The gift-9 file already has the one byte that its entry states, so no round had a reason to
  // download it.
  EXPECT_EQ(requests_for("/9"), 0u);
}

// The answer states a length one byte over the limit and then holds back its body. A refresh that
// returns while body_given_up is still false must have decided on the head alone.
TEST_F(GiftFetch, AStatedLengthOverTheLimitIsRefusedBeforeTheBody) {
  // The body never comes while the test runs: only the head can refuse it.
  auto body_given_up = std::make_shared<std::atomic<bool>>(false);
  fake.route(kMedia, kManifest, [this, body_given_up](const httplib::Request&, httplib::Response& response) {
    // The provider waits in hold() until TearDown releases it, after the test body has ended. That
    // is why the flag is a shared_ptr and not a local variable.
    response.set_content_provider(kManifestLimit + 1, "application/json",
                                  [this, body_given_up](std::size_t, std::size_t, httplib::DataSink&) {
                                    fake.hold();
                                    *body_given_up = true;
                                    // Ends the transfer without sending a byte.
                                    return false;
                                  });
  });
  set_clips({testing::clip(9, "Old")});
  refresh_once();
  EXPECT_FALSE(*body_given_up) << "the refresh waited for the body";
  EXPECT_EQ(log.take(), kNotRefreshed);
  EXPECT_EQ(lists().clips, std::vector<GiftClip>{testing::clip(9, "Old")});
}

// The host sends 1000 bytes where the list says 2000. The log line names the gift and both sizes,
// and neither the .part file nor the finished clip may stay.
TEST_F(GiftFetch, AClipOfTheWrongSizeIsDeletedAndNamed) {
  set_clips({{"Comet", "https://media.zarnell.app/short.mp4", 7, 2000}});
  fake.route(kMedia, "/short.mp4", body(std::string(1000, 's')));
  // This calls the download directly, without a manifest refresh, so the log holds nothing but the
  // download's own line.
  fetch_missing(*app, {"gift-7"}, clips);
  wait([&] { return requests_for("/short.mp4") == 1; });
  wait_downloads();
  EXPECT_EQ(log.take(), "show: gift clip 7 not saved: 1000 bytes, manifest says 2000\n");
  EXPECT_FALSE(fs::exists(clips / "gift-7.mp4"));
  EXPECT_FALSE(fs::exists(clips / "gift-7.part"));
}

// Of the five names only gift-8 is fetched: gift-7 has its 2000 bytes already, gift-9 is not in
// the manifest, gift-x has no number, and Comet is a gift's name, not a cache id.
TEST_F(GiftFetch, OnlyMissingOrWrongSizedClipsOfTheManifestAreFetched) {
  set_clips(*parse_manifest(kTwoClips));
  fs::create_directories(clips);
  // Filled with x while the host would send 7s, so the last check can tell a kept file from one
  // downloaded again. It also shows that the size decides, not the content.
  std::ofstream(clips / "gift-7.mp4") << std::string(2000, 'x');
  std::ofstream(clips / "gift-8.mp4") << std::string(5, 'x');
  fetch_missing(*app, {"gift-7", "gift-8", "gift-9", "gift-x", "Comet"}, clips);
  wait_downloads();
  EXPECT_EQ(requests_for("/clips/7.mp4"), 0u);
  EXPECT_EQ(requests_for("/clips/8.mp4"), 1u);
  EXPECT_EQ(size_of(clips / "gift-8.mp4"), 3000u);
  EXPECT_EQ(base::read_file(clips / "gift-7.mp4"), std::string(2000, 'x'));
}

// in_flight is what stops a second download: while id 7 is listed there, further requests for
// gift-7 do nothing.
TEST_F(GiftFetch, ASecondRequestWhileAClipDownloadsStartsNoOther) {
  set_clips(*parse_manifest(kTwoClips));
  std::atomic<int> answered = 0;
  fake.route(kMedia, "/clips/7.mp4", [&](const httplib::Request&, httplib::Response& response) {
    // Keeps the download open until the test releases it, so the two later calls surely come while
    // it runs.
    fake.hold();
    ++answered;
    response.set_content(std::string(2000, '7'), "video/mp4");
  });
  fetch_missing(*app, {"gift-7"}, clips);
  // The host has seen the request, so the first download is really under way before the next calls
  // are made.
  wait([&] { return requests_for("/clips/7.mp4") == 1; });
  fetch_missing(*app, {"gift-7"}, clips);
  fetch_missing(*app, {"gift-7"}, clips);
  EXPECT_EQ(lists().in_flight, std::vector<std::uint64_t>{7});
  fake.release();
  wait_downloads();
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(requests_for("/clips/7.mp4"), 1u);
  EXPECT_EQ(size_of(clips / "gift-7.mp4"), 2000u);
}

// A kind is matched to a gift by name, ignoring case and outer spaces. With no file in the cache
// the call returns nothing but starts the download, and a later call returns the cache id.
TEST_F(GiftFetch, APowerKindGivesItsCachedClipOrStartsItsDownload) {
  // The stated 4 bytes are the length of "boom", so this download is accepted.
  set_clips({{"Thunder", "https://media.zarnell.app/clips/thunder.mp4", 59313, 4}});
  fake.route(kMedia, "/clips/thunder.mp4", body("boom"));
  EXPECT_EQ(power_clip(*app, " THUNDER ", clips), std::nullopt);
  EXPECT_EQ(power_clip(*app, "Bolt", clips), std::nullopt);
  // The file appears only if the first call started the download, since nothing else in this test
  // asks for it.
  wait([&] { return fs::exists(clips / "gift-59313.mp4"); });
  wait_downloads();
  EXPECT_EQ(power_clip(*app, "thunder", clips), "gift-59313");
  // Rose has a shipped id that no manifest lists: only the cache counts.
  EXPECT_EQ(power_clip(*app, "rose", clips), std::nullopt);
  // A file under the right name is enough here: no manifest entry gives a size to compare its one
  // byte with.
  std::ofstream(clips / "gift-5655.mp4") << "r";
  EXPECT_EQ(power_clip(*app, "rose", clips), "gift-5655");
  EXPECT_EQ(requests_for("/clips/thunder.mp4"), 1u);
}

// With the host answering 500, the clips can only come from the saved manifest, and the start task
// goes on to download from it.
TEST_F(GiftFetch, TheStartTaskUsesTheCopyOnDiskWhenTheHostFails) {
  ::setenv("XDG_DATA_HOME", data_dir.c_str(), 1);
  // The start task looks in a folder named after the app's identifier, inside XDG_DATA_HOME. The
  // file has to be there before the task is spawned.
  const fs::path saved = data_dir / "zz-gift-powers" / kManifestFile;
  fs::create_directories(saved.parent_path());
  const std::string on_disk = R"({"v":1,"clips":{"5":{"name":"Disk","url":"https://media.zarnell.app/5","bytes":9}}})";
  ASSERT_TRUE(base::write_file_atomic(saved, on_disk));
  fake.route(kMedia, kManifest, body("", 500));
  app->runtime().spawn(start(*app));
  // Both conditions are needed: the list could be filled from disk before the host is asked, and
  // the test wants it still there once the request has been made.
  wait([&] { return requests_for(kManifest) == 1 && lists().clips == *parse_manifest(on_disk); });
  // No route is set for /5, so only the request counts, not a saved clip.
  wait([&] { return requests_for("/5") == 1; });
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace show_out::gift_powers
