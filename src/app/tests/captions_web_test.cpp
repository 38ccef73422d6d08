// Live captions on the camera as a user meets them, in a test build of the
// studio given a silent microphone and pointed at a fake speech service:
// signed in against the fake web service, `captions_start` from the page
// begins a run, the scripted words show in the default caption box of the
// 1080 x 1920 camera output, and they are gone after the pause.
#include <chrono>
#include <string>

#include "camcore/client.hpp"
#include "camhost/device.hpp"
#include "live_captions/testing/fake_speech.hpp"
#include "live_captions/ws/frame.hpp"
#include "web_studio.hpp"

namespace app_test {
namespace {

using live_captions::testing::Connection;
using live_captions::testing::Frame;

constexpr const char* kStartScript = R"(
await zarnell.invoke("auth_start", { email: "a@b.c" });
const started = await zarnell.invoke("captions_start", { mic: "test" });
return { on: started.on, language: started.language };
)";

// Bright pixels in the default caption box (54, 1190, 972 x 269) of a frame.
int bright_in_box(const camcore::SharedSurface& picture) {
  int bright = 0;
  for (std::uint32_t y = 1190 * picture.height() / 1920; y < 1459 * picture.height() / 1920; ++y)
    for (std::uint32_t x = 54 * picture.width() / 1080; x < 1026 * picture.width() / 1080; ++x) {
      const std::uint8_t* bgr = picture.data() + y * picture.stride() + x * 4;
      if (bgr[0] > 200 && bgr[1] > 200 && bgr[2] > 200) ++bright;
    }
  return bright;
}

// Reads the camera until a frame's box holds more (or, `more` false, no more)
// than `count` bright pixels; the last count seen.
int await_box(camcore::SourceReader& reader, Studio& studio, bool more, int count) {
  int last = -1;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until && studio.running()) {
    auto frame = reader.next(100ms);
    if (!frame || !*frame) continue;
    const camcore::SharedSurface& picture = *(*frame)->surface;
    if (picture.width() != 1080 || picture.height() != 1920) continue;
    last = bright_in_box(picture);
    if (more ? last > count : last <= count) return last;
  }
  return last;
}

// What the speech service heard, for a failure's message: "text 1, binary 12".
std::string heard(const live_captions::testing::FakeSpeech& speech) {
  int text = 0;
  int binary = 0;
  for (const Frame& frame : speech.frames()) {
    text += frame.opcode == live_captions::ws::opcode::kText ? 1 : 0;
    binary += frame.opcode == live_captions::ws::opcode::kBinary ? 1 : 0;
  }
  return "text " + std::to_string(text) + ", binary " + std::to_string(binary);
}

class CaptionsWebTest : public WebStudioTest {
 protected:
  live_captions::testing::TestCa speech_ca;
  live_captions::testing::TrustedCa trust{speech_ca};
  live_captions::testing::FakeSpeech speech{speech_ca};
};

TEST_F(CaptionsWebTest, ScriptedWordsShowInTheDefaultBoxOnTheCameraAndGoAfterThePause) {
  answer(fake, "/app/znq/v1/me", R"({"liveCaptions":true,"account":{"email":"a@b.c"}})");
  answer(fake, "/app/studio/v1/captions/key", R"({"key":"k1","expiresAt":4000000000000,"ttlSec":600})");
  speech.script([](Connection& connection) {
    connection.read_until([](const Frame& frame) { return frame.opcode == live_captions::ws::opcode::kBinary; });
    connection.send(R"({"tokens":[{"text":"HELLO","is_final":true,"start_ms":0,"end_ms":300},)"
                    R"({"text":" EVERYONE","is_final":true,"start_ms":300,"end_ms":600}]})");
    connection.read_until([](const Frame& frame) { return frame.opcode == live_captions::ws::opcode::kClose; });
  });

  Studio studio("captions-web");
  std::string connect_to;
  for (const auto& entry : fake.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;
  std::vector<std::string> env = studio.page_driver_env();
  env.insert(env.end(), {std::string("DBUS_SESSION_BUS_ADDRESS=") + std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                         "ZZ_TEST_CONNECT_TO=" + connect_to, "ZZ_TEST_CA_FILE=" + authority.ca_file().string(),
                         "ZZ_TEST_CAPTIONS_ENDPOINT=" + speech.url(), "ZZ_TEST_WEBCAM=1",
                         std::string("SSL_CERT_FILE=") + std::getenv("SSL_CERT_FILE"), "SSL_CERT_DIR=/nonexistent"});
  studio.start(env);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms); }, 30s))
      << studio.log_text();
  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();
  // Until the studio's own frames reach the camera its readers get the standby
  // card: on a loaded machine that took six seconds, and the words came and
  // went under it.
  ASSERT_TRUE(wait_for([&] { return studio.log_text().find("lensport: first frame") != std::string::npos; }, kHang))
      << studio.log_text();
  const int before = await_box(*reader, studio, false, 1'000'000);

  const auto started = studio.run_page_script(kStartScript);
  ASSERT_TRUE(started) << studio.log_text();
  EXPECT_EQ(sorted(*started), sorted(R"({"on":true,"language":"en"})")) << studio.log_text();
  const int shown = await_box(*reader, studio, true, before + 500);
  EXPECT_GT(shown, before + 500) << "before " << before << ", speech connections " << speech.connections()
                                 << ", frames heard: " << heard(speech) << ", key requests " << fake.seen().size()
                                 << studio.log_text();
  const int after = await_box(*reader, studio, false, before);
  EXPECT_LE(after, before) << "gone after the pause";
  EXPECT_NE(studio.log_text().find("live captions start, target Some(\"en\")"), std::string::npos)
      << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace app_test
