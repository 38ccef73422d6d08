// A phone camera answered the way the page answers it, in the running studio
// inside a network namespace of the test's own: a test phone sending a
// 1080 x 1920 picture is answered on lane 1, connects, is closed from the
// page and falls silent; the studio then exits with its lanes closed. A phone
// picked as the camera is seen on the studio's camera, heals after a lost
// packet and takes a focus tap from the page.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "camcore/client.hpp"
#include "camhost/device.hpp"
#include "json/equal.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "offerer/offerer.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;
using phonecam_rtc::testing::Offerer;

std::optional<std::string> no_private_network;

std::string quoted(const std::string& text) { return json::to_text(json::Value(json::String(text))); }

json::Value parsed(const std::optional<std::string>& text) {
  if (!text) return json::Value();
  auto value = json::parse(*text);
  return value ? std::move(*value) : json::Value(*text);
}

std::string text_at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  return found && found->if_string() ? std::string(found->if_string()->view()) : std::string();
}

// Starts the studio as a user starts it, gathering on loopback alone (the
// only network inside the namespace).
void start_studio(Studio& studio) {
  auto env = studio.page_driver_env();
  env.push_back("ZZ_TEST_PHONE_ADDRESSES=127.0.0.1");
  studio.start(env);
}

// The candidates of a phone that took the studio's answer, as the JavaScript
// list of the arguments the page hands to "phonecam_rtc_ice".
std::string gathered_candidates(Offerer& phone, const std::string& sdp) {
  phone.set_answer(sdp);
  EXPECT_TRUE(phone.wait_gathered(kHang));
  std::string trickle = "[";
  for (const auto& c : phone.candidates())
    trickle += R"({"candidate":)" + quoted(c.candidate) + R"(,"sdpMLineIndex":)" + std::to_string(c.line_index) + "},";
  trickle.back() = ']';
  return trickle;
}

TEST(PhoneLanes, APhoneAnsweredFromThePageConnectsAndAClosedLaneFallsSilent) {
  if (no_private_network) GTEST_SKIP() << *no_private_network;
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("phone-lanes");
  start_studio(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  Offerer phone(1080, 1920);
  const json::Value answered = parsed(studio.run_page_script(R"(
window.heard = { states: [], paths: [] };
await zarnell.listen("phonecam-rtc-state", ({ payload }) => window.heard.states.push(payload));
await zarnell.listen("phonecam-rtc-path", ({ payload }) => window.heard.paths.push(payload));
return await zarnell.invoke("phonecam_rtc_answer", { offer: )" + quoted(phone.create_offer()) + R"(, lane: 1 });
)"));
  const std::string sdp = text_at(answered, {"sdp"});
  ASSERT_FALSE(sdp.empty()) << json::to_text(answered) << studio.log_text();
  const json::Value* gen = json::find(answered, {"gen"});
  ASSERT_TRUE(gen && gen->if_unsigned());

  const std::string trickle = gathered_candidates(phone, sdp);
  fs::remove(studio.home() / "page-answer.json");
  const json::Value heard = parsed(studio.run_page_script(R"(
for (const c of )" + trickle + R"() await zarnell.invoke("phonecam_rtc_ice", { ...c, lane: 1 });
const deadline = Date.now() + 180000;
const connected = () => window.heard.states.some((s) => s.state === "connected" && s.lane === 1);
while (!(connected() && window.heard.paths.length > 0) && Date.now() < deadline)
  await new Promise((resolve) => setTimeout(resolve, 50));
return { states: window.heard.states, path: window.heard.paths[0] };
)"));
  const json::Value* heard_states = json::find(heard, {"states"});
  ASSERT_TRUE(heard_states && heard_states->if_array()) << json::to_text(heard) << studio.log_text();
  std::vector<std::string> states;
  for (const json::Value& state : *heard_states->if_array()) {
    EXPECT_EQ(json::to_text(*json::find(state, {"lane"})), "1");
    EXPECT_EQ(json::to_text(*json::find(state, {"reason"})), "null");
    states.push_back(text_at(state, {"state"}));
  }
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "connecting") << json::to_text(*heard_states);
  EXPECT_EQ(states.back(), "connected") << json::to_text(*heard_states);
  const json::Value* path = json::find(heard, {"path"});
  ASSERT_TRUE(path && path->if_object()) << json::to_text(heard) << studio.log_text();
  EXPECT_EQ(json::to_text(*json::find(*path, {"gen"})), json::to_text(*gen)) << "the path carries the answer's gen";
  EXPECT_EQ(json::to_text(*json::find(*path, {"direct"})), "false");

  // Closed from the page: the peer's own "closed" is never heard. The failed
  // candidate after it comes back through the same page, after any event.
  fs::remove(studio.home() / "page-answer.json");
  const json::Value after = parsed(studio.run_page_script(R"(
const before = window.heard.states.length;
const closed = await zarnell.invoke("phonecam_rtc_close", { lane: 1 });
const refused = await zarnell.invoke("phonecam_rtc_ice", { candidate: "candidate:1 1 UDP 1 127.0.0.1 9 typ host", lane: 1 })
  .catch((failure) => failure);
return { closed, refused, later: window.heard.states.slice(before) };
)"));
  const auto expected = json::parse(R"({"closed":null,"refused":"no phone peer","later":[]})");
  EXPECT_TRUE(json::equal_documents(after, *expected)) << json::to_text(after);

  // A lane busy at exit is closed by the teardown.
  Offerer second(1080, 1920);
  fs::remove(studio.home() / "page-answer.json");
  const json::Value again = parsed(studio.run_page_script(
      R"(return await zarnell.invoke("phonecam_rtc_answer", { offer: )" + quoted(second.create_offer()) + R"(, lane: 2 });)"));
  ASSERT_FALSE(text_at(again, {"sdp"}).empty()) << json::to_text(again);
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << studio.log_text();
  const std::string log = studio.log_text();
  EXPECT_NE(log.find("exit teardown done"), std::string::npos) << log;
  EXPECT_EQ(log.find("127.0.0.1"), std::string::npos) << "no log line names a candidate address";
}

// The test phone's picture: a white ball on black. The standby card is neither.
bool shows_the_ball(const camcore::SharedSurface& picture) {
  const auto at = [&](long x, long y) { return picture.data() + y * picture.stride() + x * 4; };
  for (const auto& [x, y] : {std::pair{8L, 8L}, {picture.width() - 8, picture.height() - 8}})
    for (int c = 0; c < 3; ++c)
      if (at(x, y)[c] > 40) return false;
  for (long y = 0; y < picture.height(); y += 8)
    for (long x = 0; x < picture.width(); x += 8)
      if (at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200) return true;
  return false;
}

// Reads the camera until `count` pictures in a row show the ball (or until a hang shows).
bool camera_shows_the_ball(camcore::SourceReader& reader, int count) {
  int seen = 0;
  for (const auto until = std::chrono::steady_clock::now() + kHang; std::chrono::steady_clock::now() < until;) {
    auto frame = reader.next(100ms);
    if (!frame) return false;
    if (!*frame) continue;
    seen = shows_the_ball(*(*frame)->surface) ? seen + 1 : 0;
    if (seen == count) return true;
  }
  return false;
}

TEST(PhoneLanes, APhonePickedAsTheCameraIsSeenHealsAfterALossAndTakesAFocusTap) {
  if (no_private_network) GTEST_SKIP() << *no_private_network;
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("phone-camera");
  start_studio(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  // A studio that ended never starts its camera: no wait for it then.
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms) || !studio.running(); },
                       kHang));
  ASSERT_TRUE(studio.running()) << studio.log_text();
  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();

  Offerer phone(1080, 1920);
  const json::Value answered = parsed(studio.run_page_script(R"(
await zarnell.invoke("setup_select", { camera: "phone2" });
return await zarnell.invoke("phonecam_rtc_answer", { offer: )" + quoted(phone.create_offer()) + R"(, lane: 1 });
)"));
  const std::string sdp = text_at(answered, {"sdp"});
  ASSERT_FALSE(sdp.empty()) << json::to_text(answered) << studio.log_text();
  const std::string trickle = gathered_candidates(phone, sdp);
  fs::remove(studio.home() / "page-answer.json");
  ASSERT_TRUE(studio.run_page_script(R"(
for (const c of )" + trickle + R"() await zarnell.invoke("phonecam_rtc_ice", { ...c, lane: 1 });
return null;
)")) << studio.log_text();
  EXPECT_TRUE(camera_shows_the_ball(*reader, 10)) << studio.log_text();

  // One lost packet heals through a key-frame request.
  const int keys_before = phone.key_frames();
  phone.drop_next_video_packet();
  ASSERT_TRUE(phone.wait_for([&] { return !phone.pli_senders().empty(); }, kHang)) << studio.log_text();
  ASSERT_TRUE(phone.wait_for([&] { return phone.key_frames() > keys_before; }, kHang));
  EXPECT_TRUE(camera_shows_the_ball(*reader, 10)) << studio.log_text();

  // A tap on the shown phone reaches it as a focus point.
  ASSERT_TRUE(phone.wait_channel_open(kHang));
  fs::remove(studio.home() / "page-answer.json");
  const auto tapped = studio.run_page_script(R"(
const deadline = Date.now() + 180000;
while (Date.now() < deadline) {
  if (await zarnell.invoke("phonecam_focus", { x: 0.5, y: 0.25 })) return true;
  await new Promise((resolve) => setTimeout(resolve, 100));
}
return false;
)");
  EXPECT_EQ(tapped, "true") << studio.log_text();
  EXPECT_TRUE(phone.wait_for(
      [&] {
        // Where the tap lands in the phone's picture depends on the window the camera follows.
        const auto texts = phone.texts_received();
        return std::ranges::any_of(texts, [](const std::string& t) { return t.starts_with(R"({"type":"focus","x":)"); });
      },
      kHang));

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << studio.log_text();
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists, so that the studio and the phone share the namespace.
  no_private_network = phonecam_rtc::testing::enter_private_network();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
