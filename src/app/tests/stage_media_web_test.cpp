// Stage backgrounds as the streamer meets them in the running studio: a
// catalogue loop and then a world chosen in the stage settings are fetched
// from a loopback media host (reached under its real name), checked and
// installed while the output's download percentage moves, and the renderer
// started for the output is given a settings line that names them; the
// studio's own renderer draws the world in its stage window, and a battle the
// page sends into that world's 3-D picture.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "stage_overlay/documents.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/temp_dir.hpp"
#include "x11capture/enumerate.hpp"
#include "x11capture/grab.hpp"
#include "stage_world/testing/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace app_test;

const std::string kMedia = "https://media.zarnell.app/battles-media/ai-studio/stage/";
const std::string kBase = "/battles-media/ai-studio/stage/";
constexpr std::size_t kPieces = 12;
constexpr std::size_t kPieceBytes = 512 << 10;

// Starts the output, notes every download percentage the page sees until the
// renderer runs, then stops it.
constexpr const char* kScript = R"(
const catalog = await zarnell.invoke("stage_catalog");
let state = await zarnell.invoke("stage_output", {action: "start"});
const percentages = [];
for (let i = 0; i < 2400 && !state.output.running && (state.output.starting || i === 0); i++) {
  if (state.output.download !== null) percentages.push(state.output.download);
  await new Promise(done => setTimeout(done, 25));
  state = await zarnell.invoke("stage_state");
}
const stopped = await zarnell.invoke("stage_output", {action: "stop"});
return {catalog: catalog.loops.map(item => item.id).concat(catalog.worlds.map(item => item.id)),
        running: state.output.running, message: state.output.message, percentages};
)";

// Hands the running output a battle that the left side leads 3,000 to 1,000;
// the output keeps running.
constexpr const char* kBattleScript = R"(
const battle = {active: true, battleId: "b1", endsAtMs: Date.now() + 600000, teams: [
  {side: "left", hostId: "h1", name: "Ann", avatar: "", score: 3000,
   top: [{id: "s1", name: "Bo", avatar: "", score: 20}]},
  {side: "right", hostId: "h2", name: "Cy", avatar: "", score: 1000, top: []}]};
const taken = await zarnell.invoke("stage_battle", {battle, test: false});
const state = await zarnell.invoke("stage_state");
return {running: state.output.running, taken};
)";

// Starts the output and answers once its renderer runs; the output keeps running.
constexpr const char* kStartScript = R"(
let state = await zarnell.invoke("stage_output", {action: "start"});
for (let i = 0; i < 2400 && !state.output.running; i++) {
  await new Promise(done => setTimeout(done, 25));
  state = await zarnell.invoke("stage_state");
}
return {running: state.output.running, message: state.output.message};
)";

// The world package: orange and blue cubes and particles, and a sky picture.
const std::string kCubesScene = R"({"name":"cubes","seed":3,"palette":["#000000","#ff8000","#30c0ff"],
  "elements":[{"type":"field","mesh":"cube","layout":"ring","count":10,"radius":2,"size":0.5,"color":1},
              {"type":"particles","count":400,"spread":4,"speed":1,"size":0.1,"color":2}]})";

// Pixels of the stage window whose blue, green and red bytes pass `is`.
template <typename Test>
std::size_t stage_window_pixels(Test is) {
  for (const auto& window : x11capture::windows()) {
    if (window.title != "Zarnell Stage" || !window.viewable) continue;
    auto grabber = x11capture::Grabber::window(window.id);
    std::vector<std::uint8_t> bgra;
    std::uint32_t width = 0, height = 0;
    if (!grabber || !(*grabber)->grab(bgra, width, height)) return 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) count += is(bgra[i], bgra[i + 1], bgra[i + 2]);
    return count;
  }
  return 0;
}

// Pixels of the stage window that show the world's orange cubes.
std::size_t orange_pixels() {
  return stage_window_pixels([](int b, int g, int r) { return r > 180 && g > 50 && g < 170 && b < 60; });
}

// Pixels of the battle's share bar in its two default side colours as the
// 3-D scene lights them: (249, 40, 109) and (42, 121, 249), where the flat
// overlay's bar would show them at full strength, 255.
std::size_t pink_bar_pixels() {
  return stage_window_pixels([](int b, int g, int r) { return r >= 240 && r <= 252 && g < 55 && b > 95 && b < 120; });
}
std::size_t blue_bar_pixels() {
  return stage_window_pixels([](int b, int g, int r) { return b >= 240 && b <= 252 && r < 60 && g > 105 && g < 135; });
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

std::string item(const std::string& id, const std::string& path, const std::string& bytes) {
  return R"({"id":")" + id + R"(","name":")" + id + R"(","url":")" + kMedia + path + R"(","thumb":")" + kMedia +
         "thumbs/" + id + R"(.jpg","sha256":")" + sha256_hex(bytes) + R"(","size":)" + std::to_string(bytes.size()) +
         R"(,"w":1080,"h":1920})";
}

// "stage.json" with the default settings and this background chosen.
std::string stage_record(const std::string& kind, const std::string& id) {
  auto settings = json::parse(stage_overlay::model::default_document());
  EXPECT_TRUE(settings);
  json::Object& background = *settings->if_object()->find("monitor")->if_object()->find("background")->if_object();
  background.set("kind", json::Value(kind));
  background.set("id", json::Value(id));
  return R"({"settings":)" + json::to_text(*settings) + R"(,"rev":0})";
}

// The loopback media host under its real name: the catalogue, the loop in
// slow pieces and the world package.
struct MediaHost {
  MediaHost() {
    fake.route("media.zarnell.app", kBase + "catalog.json", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"v":1,"loops":[)" + item("sunset", "loops/sunset.mp4", loop) + R"(],"worlds":[)" +
                               item("city", "worlds/city.zip", world) + R"(],"designs":[]})",
                           "application/json");
    });
    // The loop comes in pieces, slowly enough for the page to see the percentage move.
    fake.route("media.zarnell.app", kBase + "loops/sunset.mp4", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(loop.size(), "video/mp4", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return sink.write(loop.data() + offset, std::min(kPieceBytes, loop.size() - offset));
      });
    });
    fake.route("media.zarnell.app", kBase + "worlds/city.zip", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(world, "application/zip");
    });
  }

  // Starts the studio with the background chosen and runs `script`; the studio keeps running.
  json::Value start_with(Studio& studio, const std::string& kind, const std::string& id,
                         const std::vector<std::string>& extra_env, const char* script) {
    studio.private_dirs(studio.data_dir());
    std::ofstream(studio.data_dir() / "stage.json") << stage_record(kind, id);
    std::string connect_to;
    for (const auto& entry : fake.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;
    std::vector<std::string> env = studio.page_driver_env();
    env.insert(env.end(), {"ZZ_TEST_CONNECT_TO=" + connect_to, "ZZ_TEST_CA_FILE=" + authority.ca_file().string()});
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    studio.start(env);
    EXPECT_TRUE(studio.wait_started()) << studio.log_text();
    return page_answer(studio, script);
  }

  // The page's answer to `script` on the running studio.
  static json::Value page_answer(Studio& studio, const char* script) {
    fs::remove(studio.home() / "page-answer.json");
    const auto answer = studio.run_page_script(script);
    EXPECT_TRUE(answer) << studio.log_text();
    if (!answer) return json::Value();
    auto value = json::parse(*answer);
    return value ? std::move(*value) : json::Value();
  }

  test_support::TempDir dir;
  api::testing::TlsAuthority authority{dir.path(), "stage-media"};
  api::testing::FakeService fake{authority};
  const std::string loop = [] {
    std::string bytes(kPieces * kPieceBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    return bytes;
  }();
  const std::string world = stage_world::testing::zip(
      {{{.name = "scene.json", .data = kCubesScene}, {.name = "sky/night.png", .data = std::string(1080 * 3, 'n')}}, {}});
};

class StageMediaWeb : public ::testing::Test, protected MediaHost {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  }

  // Runs the page script on a studio whose stored settings choose the
  // background, with a renderer that notes its lines.
  json::Value run_with(Studio& studio, const std::string& kind, const std::string& id) {
    const fs::path renderer = studio.home() / "renderer.sh";
    fs::create_directories(studio.home());
    std::ofstream(renderer) << "#!/bin/sh\nexec " << test_support::from_program(FAKE_RENDERER) << " ready "
                            << (studio.home() / "renderer.log").string() << "\n";
    fs::permissions(renderer, fs::perms::owner_all);
    const json::Value answer = start_with(studio, kind, id, {"ZNQ_STAGE_BIN=" + renderer.string()}, kScript);
    EXPECT_TRUE(studio.terminate());
    return answer;
  }

  std::string first_renderer_line(const Studio& studio) const {
    const std::string log = read_all(studio.home() / "renderer.log");
    return log.substr(0, log.find('\n'));
  }
};

// The studio's own renderer reads the installed world package and draws it
// in the stage window. Its cases look at one studio whose output was started
// once with the world chosen: the renderer's start under the sanitizers is
// the longest part of each.
class StageWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) return;
    host_ = new MediaHost;
    studio_ = new Studio("stage-world");
    started_ = new json::Value(host_->start_with(*studio_, "world", "city", {}, kStartScript));
  }

  static void TearDownTestSuite() {
    if (studio_) {
      EXPECT_TRUE(studio_->terminate());
    }
    delete started_;
    delete studio_;
    delete host_;
    started_ = nullptr, studio_ = nullptr, host_ = nullptr;
  }

  void SetUp() override {
    if (!studio_) GTEST_SKIP() << "needs an X display";
  }

  static inline MediaHost* host_ = nullptr;
  static inline Studio* studio_ = nullptr;
  static inline json::Value* started_ = nullptr;  // the page's answer once the output ran
};

TEST_F(StageMediaWeb, ALoopAndThenAWorldAreFetchedBeforeTheRendererHearsOfThem) {
  Studio studio("stage-media-web");
  const json::Value with_loop = run_with(studio, "loop", "sunset");
  EXPECT_EQ(json::to_text(*json::find(with_loop, {"catalog"})), R"(["sunset","city"])");
  EXPECT_EQ(json::to_text(*json::find(with_loop, {"running"})), "true") << json::to_text(with_loop) << studio.log_text();
  const json::Array* seen = json::find(with_loop, {"percentages"})->if_array();
  ASSERT_TRUE(seen);
  EXPECT_GE(seen->size(), 2u) << json::to_text(with_loop);
  const fs::path assets = studio.data_dir() / "stage-assets";
  EXPECT_EQ(read_all(assets / "loops" / "sunset.mp4"), loop);
  EXPECT_NE(first_renderer_line(studio).find(R"("background":{"kind":"loop","id":"sunset"})"), std::string::npos)
      << first_renderer_line(studio);
  EXPECT_NE(first_renderer_line(studio).find(R"("assetsDir":")" + assets.string()), std::string::npos);

  // The second run starts afresh: no renderer lines, page script or answer of the first.
  for (const char* file : {"renderer.log", "page-script.js", "page-answer.json"}) fs::remove(studio.home() / file);
  const json::Value with_world = run_with(studio, "world", "city");
  EXPECT_EQ(json::to_text(*json::find(with_world, {"running"})), "true") << json::to_text(with_world) << studio.log_text();
  EXPECT_EQ(read_all(assets / "worlds" / "city" / "sky" / "night.png"), std::string(1080 * 3, 'n'));
  EXPECT_FALSE(fs::exists(assets / "worlds" / ".city.zip.part"));
  EXPECT_NE(first_renderer_line(studio).find(R"("background":{"kind":"world","id":"city"})"), std::string::npos)
      << first_renderer_line(studio);
}

TEST_F(StageWorld, AChosenWorldIsDrawnInTheStageWindow) {
  const json::Value& started = *started_;
  EXPECT_EQ(json::to_text(*json::find(started, {"running"})), "true") << json::to_text(started) << studio_->log_text();
  // No error line from the renderer (the message is empty, or not set yet).
  const std::string message = json::to_text(*json::find(started, {"message"}));
  EXPECT_TRUE(message == "null" || message == R"("")") << message;
  EXPECT_TRUE(wait_for([] { return orange_pixels() > 500; }, std::chrono::seconds(60))) << orange_pixels();
}

// With the default settings' battle style "3d", a battle the page sends is
// drawn into the world's 3-D picture: its share bar shows in the side colours.
TEST_F(StageWorld, ARunningBattleIsDrawnIntoTheWorld) {
  ASSERT_EQ(json::to_text(*json::find(*started_, {"running"})), "true") << json::to_text(*started_);
  const json::Value sent = MediaHost::page_answer(*studio_, kBattleScript);
  ASSERT_TRUE(json::find(sent, {"taken"})) << read_all(studio_->home() / "page-answer.json") << studio_->log_text();
  EXPECT_EQ(json::to_text(*json::find(sent, {"running"})), "true") << json::to_text(sent) << studio_->log_text();
  EXPECT_EQ(json::to_text(*json::find(sent, {"taken"})), "true") << json::to_text(sent);
  EXPECT_TRUE(wait_for([] { return orange_pixels() > 500 && pink_bar_pixels() > 500; }, std::chrono::seconds(60)))
      << orange_pixels() << " orange, " << pink_bar_pixels() << " pink";
  // The left side leads: its part of the bar is three times as long.
  EXPECT_GT(pink_bar_pixels(), 2 * blue_bar_pixels());
  EXPECT_GT(blue_bar_pixels(), 100u);
}

}  // namespace
