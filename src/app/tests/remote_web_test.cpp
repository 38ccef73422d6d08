// Remote play as a new user meets it in the running studio, with a Secret
// Service of its own (the test runs under tests/with_keyring.sh of the token
// store) and a loopback web service whose remote channel the test scripts:
// after signing in, the page brings a 1080 x 1920 clip into the cache, sees
// the listener connected and asks for the clip on the layer; the service
// sends the play back down the channel, the clip plays on the camera, and
// the service hears that it ended.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <string>

#include "json/json.hpp"
#include "portrait_clip.hpp"
#include "web_studio.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
await zarnell.invoke("auth_start", { email: "a@b.c" });
await zarnell.invoke("auth_verify", { email: "a@b.c", code: "123456" });
let connected = false;
for (const until = Date.now() + 30000; !connected && Date.now() < until;) {
  connected = await zarnell.invoke("remote_status");
  if (!connected) await new Promise((resolve) => setTimeout(resolve, 100));
}
const path = await zarnell.invoke("clip_download", { id: "v1" });
const again = await zarnell.invoke("clip_download", { id: "v1" });
// A remote clip plays into the camera itself: the studio's pictures reach the
// camera device first (the service hands out the layer link only then).
await zarnell.invoke("player_play", { path, looping: true });
let link = null;
for (const until = Date.now() + 60000; !link && Date.now() < until;) {
  link = await zarnell.invoke("setup_layer_link").catch(() => null);
  if (!link) await new Promise((resolve) => setTimeout(resolve, 200));
}
await zarnell.invoke("player_stop");
const layer = await zarnell.invoke("layer_play", { path });
return { link, connected, path, again, layer };
)";

// The remote channel: the first listen is answered at once, later ones wait
// for the play the page asks for and get it once; then they wait until the
// test ends.
struct Channel {
  std::mutex mutex;
  std::condition_variable changed;
  bool play_asked = false;
  bool play_sent = false;
  bool ended = false;
  int listens = 0;

  void listen(httplib::Response& response) {
    std::unique_lock lock(mutex);
    if (listens++ == 0) return response.set_content(R"({"seq":1})", "application/json");
    changed.wait(lock, [this] { return ended || (play_asked && !play_sent); });
    if (ended) {
      response.status = 503;
      return;
    }
    play_sent = true;
    response.set_content(R"({"seq":2,"commands":[{"seq":2,"type":"play","jobId":"v1"}]})", "application/json");
  }
  void ask_play() {
    std::lock_guard lock(mutex);
    play_asked = true;
    changed.notify_all();
  }
  void end() {
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
  }
};

class RemoteWeb : public WebStudioTest {
 protected:
  ~RemoteWeb() override { channel->end(); }

  std::vector<std::string> bodies(const std::string& target) const {
    std::vector<std::string> found;
    for (const auto& seen : fake.seen())
      if (seen.target == target) found.push_back(seen.body);
    return found;
  }

  std::shared_ptr<Channel> channel = std::make_shared<Channel>();
};

TEST_F(RemoteWeb, AClipAskedForOnTheLayerComesBackDownTheChannelPlaysOnTheCameraAndItsEndIsReported) {
  answer(fake, "/app/znq/v1/auth/email/verify", R"({"account":{"email":"a@b.c"}})");
  answer(fake, "/app/studio/v1/jobs/v1",
         R"({"id":"v1","status":"ready","resultUrl":"https://media.zarnell.app/v1.mp4"})");
  const std::string clip = read_all(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / kPortraitClip);
  ASSERT_FALSE(clip.empty());
  fake.route("media.zarnell.app", "/v1.mp4", [clip](const httplib::Request&, httplib::Response& response) {
    response.set_content(clip, "video/mp4");
  });
  fake.route("api.zarnell.app", "/app/studio/v1/remote/listen",
             [channel = channel](const httplib::Request&, httplib::Response& response) { channel->listen(response); });
  fake.route("api.zarnell.app", "/app/studio/v1/remote/play",
             [channel = channel](const httplib::Request&, httplib::Response& response) {
               channel->ask_play();
               response.status = 204;
             });
  fake.route("api.zarnell.app", "/app/studio/v1/remote/ended",
             [](const httplib::Request&, httplib::Response& response) { response.status = 204; });

  Studio studio("remote-web");
  // The page waits for the link until the studio's frames reach the camera device.
  const std::string link = R"({"url":"https://zarnell.app/overlay/studio-source?t=k1","connected":false})";
  fake.route("api.zarnell.app", "/app/studio/v1/remote/layer-link",
             [&studio, link](const httplib::Request&, httplib::Response& response) {
               if (!std::regex_search(studio.log_text(), std::regex("extstats consumed=[1-9]"))) {
                 response.status = 503;
                 return;
               }
               response.set_content(link, "application/json");
             });
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms); }, 30s))
      << studio.log_text();
  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();

  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();
  const fs::path cached = studio.data_dir() / "clips" / "v1.mp4";
  const std::string path = json::to_text(json::Value(cached.string()));
  EXPECT_EQ(sorted(*page_answer),
            sorted(R"({"link":)" + link + R"(,"connected":true,"path":)" + path + R"(,"again":)" + path +
                   R"(,"layer":null})"));
  EXPECT_EQ(read_all(cached), clip);

  // The clip plays on the camera until the service hears it ended.
  const std::string ended = R"({"jobId":"v1","seq":2,"reason":"ended"})";
  int clip_frames = 0;
  const auto until = std::chrono::steady_clock::now() + 90s;
  while (bodies("/app/studio/v1/remote/ended").empty() && std::chrono::steady_clock::now() < until &&
         studio.running()) {
    auto frame = reader->next(100ms);
    ASSERT_TRUE(frame) << frame.error();
    if (*frame && shows_the_clip(*(*frame)->surface)) ++clip_frames;
  }
  EXPECT_GE(clip_frames, 10) << studio.log_text();
  EXPECT_EQ(bodies("/app/studio/v1/remote/ended"), std::vector<std::string>{ended}) << studio.log_text();
  EXPECT_EQ(bodies("/app/studio/v1/remote/play"), std::vector<std::string>{R"({"jobId":"v1","from":"desktop"})"});
  std::size_t clip_requests = 0;
  for (const auto& seen : fake.seen()) clip_requests += seen.target == "/v1.mp4" ? 1 : 0;
  EXPECT_EQ(clip_requests, 1u);

  channel->end();
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
