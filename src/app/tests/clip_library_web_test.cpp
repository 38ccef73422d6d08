// The clip library as the page meets it in the running studio, with a Secret
// Service of its own (the test runs under tests/with_keyring.sh of the token
// store) and a loopback web service: after signing in, a job the service
// turns ready with a 1080 x 1920 clip is announced with its poster, cached in
// the background and listed with its file, and plays without a second download.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "json/json.hpp"
#include "json/path.hpp"
#include "web_studio.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
const jobs = [];
const cached = [];
let sawMaking;
const making = new Promise((resolve) => { sawMaking = resolve; });
await zarnell.listen("studio://jobs", ({ payload }) => {
  jobs.push(payload);
  if (payload.items.some((item) => item.id === "v1" && item.status === "processing")) sawMaking();
});
const cachedOnce = new Promise((resolve) => zarnell.listen("studio://clip-cached", ({ payload }) => {
  cached.push(payload);
  resolve();
}));
await zarnell.invoke("auth_start", { email: "a@b.c" });
const refreshed = await zarnell.invoke("jobs_refresh");
// The watcher has seen the job being made: now the service finishes it.
await making;
await zarnell.invoke("studio_credits").catch(() => null);
await zarnell.invoke("jobs_refresh");
await cachedOnce;
const library = await zarnell.invoke("library_jobs", {});
const played = await zarnell.invoke("clip_play_ready", { id: "v1", looping: false });
return { refreshed, jobs, cached, library, played };
)";

// The JSON text of `key` in `value`; empty when absent.
std::string member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  const json::Value* found = object ? object->find(key) : nullptr;
  return found ? json::to_text(*found) : std::string();
}

// The first element of the array at `key`; none when there is none.
const json::Value* first(const json::Value& value, std::string_view key) {
  const json::Value* found = json::find(value, {key});
  const json::Array* array = found ? found->if_array() : nullptr;
  return array && !array->empty() ? &array->front() : nullptr;
}

// What the fake service was asked, one request a line: on a page script that
// never answers, it shows the step the studio stopped at.
std::string requests(const api::testing::FakeService& fake) {
  std::string lines;
  for (const auto& seen : fake.seen()) lines += seen.method + " " + seen.host + seen.target + "\n";
  return lines;
}

using ClipLibraryWeb = WebStudioTest;

TEST_F(ClipLibraryWeb, AJobThatTurnsReadyIsAnnouncedCachedListedAndPlayed) {
  // The job is being made until the page, having heard the watcher announce
  // it so, asks for the credits (the window's own library view reads the jobs
  // too, so the number of pages asked says nothing); every later page has it
  // ready.
  auto taken = std::make_shared<std::atomic<bool>>(false);
  fake.route("api.zarnell.app", "/app/studio/v1/jobs", [taken](const httplib::Request&, httplib::Response& response) {
    const std::string status = *taken ? "ready" : "processing";
    response.set_content(R"({"items":[{"id":"v1","status":")" + status +
                             R"(","resultUrl":"https://media.zarnell.app/v1.mp4",)"
                             R"("stillUrl":"https://media.zarnell.app/v1.webp"}]})",
                         "application/json");
  });
  const std::string clip = read_all(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / "portrait-3s.mp4");
  ASSERT_FALSE(clip.empty());
  fake.route("media.zarnell.app", "/v1.mp4", [clip](const httplib::Request&, httplib::Response& response) {
    response.set_content(clip, "video/mp4");
  });
  fake.route("api.zarnell.app", "/app/studio/v1/credits", [taken](const httplib::Request&, httplib::Response& response) {
    *taken = true;
    response.set_content(R"({"credits":0})", "application/json");
  });
  fake.route("media.zarnell.app", "/v1.webp", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("RIFF\x04\0\0\0WEBP", "image/webp");
  });

  Studio studio("clip-library-web");
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text() << requests(fake);
  const auto answer = json::parse(*page_answer, json::kSortedTree);
  ASSERT_TRUE(answer) << *page_answer;

  const fs::path clips = studio.data_dir() / "clips";
  const std::string cached_clip = json::to_text(json::Value((clips / "v1.mp4").string()));
  const std::string poster = json::to_text(json::Value((clips / "v1.still.webp").string()));
  EXPECT_EQ(member(*answer, "refreshed"), "null");
  EXPECT_EQ(member(*answer, "cached"), sorted(R"([{"id":"v1","path":)" + cached_clip + "}]")) << *page_answer;
  EXPECT_EQ(member(*answer, "played"), cached_clip) << *page_answer;

  // The job was announced with its poster, and then as finished and ready.
  bool announced = false, became_ready = false;
  const json::Value* jobs = json::find(*answer, {"jobs"});
  ASSERT_TRUE(jobs && jobs->if_array()) << *page_answer;
  for (const json::Value& event : *jobs->if_array()) {
    const json::Value* item = first(event, "items");
    announced = announced || (item && member(*item, "posterPath") == poster);
    became_ready = became_ready || member(event, "ready") == R"(["v1"])";
  }
  EXPECT_TRUE(announced) << *page_answer;
  EXPECT_TRUE(became_ready) << *page_answer;
  const json::Value* library = json::find(*answer, {"library"});
  const json::Value* listed = library ? first(*library, "items") : nullptr;
  ASSERT_TRUE(listed) << *page_answer;
  EXPECT_EQ(member(*listed, "localPath"), cached_clip);
  EXPECT_EQ(member(*listed, "posterPath"), poster);

  EXPECT_EQ(read_all(clips / "v1.mp4"), clip);
  std::size_t clip_requests = 0;
  for (const auto& seen : fake.seen()) clip_requests += seen.target == "/v1.mp4" ? 1 : 0;
  EXPECT_EQ(clip_requests, 1u);

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
