// The link to the stage show machine as a streamer meets it: inside a
// network namespace of the test's own, a fake Stage listens on 127.0.0.1:7422
// (where the studio looks for one on the same computer) and the studio is
// signed in from its page against the loopback web service. The page sees
// the link come up with the Stage's name, sends a test cue and hears its
// acknowledgement, and switches the live scene, whose name reaches the Stage;
// a key the Stage fires runs the stage rule the page stored for it, whose
// scene goes live; the Stage's catalogue reaches the rule form's cue field,
// whose "Try the cue" shows the Stage's acknowledgement with its delay;
// the Stage's sound reaches the mixer's stage input (no full mix runs, so the
// sound thread counts every block as refused); and after a restart the link
// comes back through IK with the key pinned the first time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <regex>
#include <string>

#include "json/path.hpp"
#include "show_link/testing/fake_stage.hpp"
#include "show_link/testing/sound_sender.hpp"
#include "test_support/net_namespace.hpp"
#include "web_studio.hpp"

namespace {

using namespace app_test;
namespace msg = show_link::msg;
using show_link::testing::FakeStage;

// Puts the test thread into a network namespace with loopback up before the
// web service is made, so that the service, the fake Stage and the studio
// started from this thread all live there. Needs root.
class InNamespace {
 protected:
  InNamespace() {
    if (!test_support::can_make_net_namespaces()) return;
    ns_.emplace();
    ns_->run({"ip", "link", "set", "lo", "up"});
    inside_.emplace(*ns_);
  }

 private:
  std::optional<test_support::NetNamespace> ns_;
  std::optional<test_support::InNetNamespace> inside_;
};

class StageLinkWeb : protected InNamespace, public WebStudioTest {
 protected:
  void SetUp() override {
    if (!test_support::can_make_net_namespaces()) GTEST_SKIP() << "needs root: the Stage's fixed port is the namespace's";
    WebStudioTest::SetUp();
  }
};

constexpr const char* kHelpers = R"(
const settle = (promise) =>
  promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.code ?? error }));
const until = async (test) => {
  const end = Date.now() + 60000;
  for (;;) {
    const value = await test();
    if (value || Date.now() > end) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
};
)";

// Signs in, waits for the link, sends a test cue, puts a new scene live and
// stores a rule that puts a second one live when the Stage fires "blackout".
constexpr const char* kFirstRun = R"(
const statuses = [];
const acks = [];
await zarnell.listen("stage-link://status", ({ payload }) => statuses.push(payload));
await zarnell.listen("stage-link://ack", ({ payload }) => acks.push(payload));
const before = await zarnell.invoke("stage_link_status");
await zarnell.invoke("auth_start", { email: "a@b.c" });
const verified = await zarnell.invoke("auth_verify", { email: "a@b.c", code: "123456" });
const connected = await until(() => statuses.find((status) => status.state === "connected"));
const sent = await settle(zarnell.invoke("stage_link_send", { cue: "strobe", at: "now" }));
const ack = await until(() => acks[0]);
const scenes = await zarnell.invoke("scenes_load");
scenes.push({ id: "stage-night", name: "Stage Night", theme: "dark", items: [] },
            { id: "stage-day", name: "Stage Day", theme: "light", items: [] });
await zarnell.invoke("scenes_save", { scenes });
const source = await zarnell.invoke("setup_scene_add", { scene: "stage-night", name: "Stage Night" });
await zarnell.invoke("setup_scene_add", { scene: "stage-day", name: "Stage Day" });
const live = await settle(zarnell.invoke("source_live", { id: source }));
const rules = await settle(zarnell.invoke("stage_rules_set", { rules: [
  { id: "lights-up", when: { kind: "stage", id: "blackout" }, scene: { id: "stage-day" } }] }));
return { before, labs: verified.labs, states: statuses.map((status) => status.state),
         name: connected ? connected.name : null, sent, ackOk: ack ? ack.ok : null,
         linkMs: ack ? typeof ack.link_ms : null, live: live.resolved ? "live" : live, rules };
)";

// The rule form as the streamer uses it: the cue field offers the Stage's
// cues that may be linked to triggers, and "Try the cue" shows the Stage's
// answer with its delay.
constexpr const char* kTryTheCue = R"(
document.getElementById("tab-powers").click();
const offered = await until(() => {
  const line = document.getElementById("rule-cue-offered");
  return line && line.textContent.includes("Strobe") ? line.textContent : null;
});
document.getElementById("rule-cue").value = "strobe";
document.getElementById("rule-cue-try").click();
const answer = await until(() => {
  const note = document.getElementById("rule-cue-note");
  return note && /took|refused|not/.test(note.textContent) ? note.textContent : null;
});
return { offered, answer };
)";

// After a restart: the account is still signed in and the link comes back.
constexpr const char* kSecondRun = R"(
const account = await zarnell.invoke("account_status");
const status = await until(async () => {
  const now = await zarnell.invoke("stage_link_status");
  return now.state === "connected" ? now : null;
});
return { signedIn: account.signedIn, status };
)";

// Messages of kind T the Stage received on one connection.
template <typename T>
std::vector<T> received(const FakeStage::Seen& seen, std::size_t connection) {
  std::vector<T> out;
  if (connection >= seen.size()) return out;
  for (const auto& message : seen[connection].messages)
    if (const auto* body = std::get_if<T>(&message.body)) out.push_back(*body);
  return out;
}

struct SoundLines {
  std::uint64_t blocks = 0;
  bool all_refused = true;
};

// The sound thread's 10 s lines so far, added up.
SoundLines sound_lines(const std::string& text) {
  static const std::regex line(R"(stage link sound: 10 s blocks (\d+) refused by mixer (\d+) lost (\d+))");
  SoundLines out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
    out.blocks += std::stoull((*it)[1]);
    out.all_refused = out.all_refused && (*it)[1] == (*it)[2];
  }
  return out;
}

TEST_F(StageLinkWeb, TheSignedInStudioLinksToTheStageHearsItAndFindsItAgainAfterARestart) {
  // Signed in without the "stage" lab: the link follows the signed-in state alone.
  const std::string account = R"({"account":{"email":"a@b.c","labs":{"stage":false}}})";
  answer(fake, "/app/znq/v1/auth/email/verify", account);
  answer(fake, "/app/znq/v1/me", account);
  show_link::crypto::Key stage_secret{};
  stage_secret.fill(0x5A);
  FakeStage stage({.static_secret = stage_secret, .ack_cues_after = std::chrono::milliseconds(5)}, 7422);

  Studio studio("stage-link-web");
  const fs::path errors = studio.home() / "stderr.txt";
  start_with_service(studio, errors);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  const auto first = studio.run_page_script(std::string(kHelpers) + kFirstRun);
  ASSERT_TRUE(first) << studio.log_text() << read_all(errors);
  EXPECT_EQ(sorted(*first),
            sorted(R"({"before":{"state":"off","name":""},"labs":{"roomfx":false,"stage":false},)"
                   R"("states":["finding","allow","connected"],"name":"Test Stage","sent":{"resolved":null},)"
                   R"("ackOk":true,"linkMs":"number","live":"live","rules":{"resolved":null}})"))
      << read_all(errors);

  ASSERT_TRUE(stage.wait_until([](const FakeStage::Seen& seen) {
    return !received<msg::Msg::Scene>(seen, 0).empty() && !received<show_link::media::MediaAsk>(seen, 0).empty();
  })) << read_all(errors);
  const auto seen = stage.seen();
  EXPECT_EQ(seen[0].mode, 1) << "the first link pairs through XX";
  const auto cues = received<msg::Cue>(seen, 0);
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].id, "strobe");
  EXPECT_EQ(cues[0].src, "test");
  EXPECT_EQ(received<msg::Msg::Scene>(seen, 0).back().name, "Stage Night");

  // The Stage's key runs the stored rule: its scene goes live and its name comes back.
  stage.send(msg::Msg{msg::Fire{msg::Fire::Key{"blackout"}}});
  EXPECT_TRUE(stage.wait_until([](const FakeStage::Seen& now) {
    const auto scenes = received<msg::Msg::Scene>(now, 0);
    return !scenes.empty() && scenes.back().name == "Stage Day";
  })) << read_all(errors);

  // The Stage's catalogue reaches the rule form, whose test cue it acknowledges.
  const std::vector<msg::CatalogKey> keys = {{"strobe", "Strobe", false, false, true},
                                             {"fog", "Fog", false, false, false}};
  stage.send(msg::Msg{msg::Catalog{keys, {}}});
  fs::remove(studio.home() / "page-answer.json");
  const auto tried = studio.run_page_script(std::string(kHelpers) + kTryTheCue);
  ASSERT_TRUE(tried) << studio.log_text() << read_all(errors);
  const auto tried_json = json::parse(*tried);
  ASSERT_TRUE(tried_json) << *tried;
  const json::Value* offered = json::find(*tried_json, {"offered"});
  const json::Value* answer = json::find(*tried_json, {"answer"});
  ASSERT_TRUE(offered && answer) << *tried;
  EXPECT_EQ(json::to_text(*offered), R"("The Stage offers Strobe.")") << "only the cues that may be linked";
  const std::regex took(R"(The Stage took the cue: [0-9.]+ ms there and back)");
  EXPECT_TRUE(std::regex_search(json::to_text(*answer), took)) << *tried;
  EXPECT_TRUE(stage.wait_until([](const FakeStage::Seen& now) { return received<msg::Cue>(now, 0).size() == 2; }));

  // The Stage answers the studio's ask with a second of its music.
  const auto ask = received<show_link::media::MediaAsk>(seen, 0).front();
  EXPECT_TRUE(ask.audio);
  const show_link::testing::SoundSender sound(ask.key, show_link::net::Address::loopback(ask.port));
  constexpr std::uint32_t kBlocks = 100;
  for (std::uint32_t seq = 0; seq < kBlocks; ++seq) {
    std::vector<float> samples;
    for (int i = 0; i < 480; ++i) {
      const float value = 0.3F * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * (seq * 480 + i) / 48000.0));
      samples.insert(samples.end(), {value, value});
    }
    for (const auto& datagram : sound.message(1, seq, show_link::testing::audio_block(48000, 2, samples)))
      sound.send(datagram);
  }
  ASSERT_TRUE(wait_for([&] { return sound_lines(studio.log_text()).blocks >= kBlocks; }, 30s)) << studio.log_text();
  const SoundLines lines = sound_lines(studio.log_text());
  EXPECT_EQ(lines.blocks, kBlocks);
  EXPECT_TRUE(lines.all_refused) << "no full mix runs in this build: " << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

  fs::remove(studio.home() / "page-answer.json");
  start_with_service(studio, errors);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto second = studio.run_page_script(std::string(kHelpers) + kSecondRun);
  ASSERT_TRUE(second) << studio.log_text() << read_all(errors);
  EXPECT_EQ(sorted(*second), sorted(R"({"signedIn":true,"status":{"state":"connected","name":"Test Stage"}})"))
      << read_all(errors);
  const auto again = stage.seen();
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again.back().mode, 2) << "IK against the key pinned by the first run";
  EXPECT_EQ(again.back().studio_key, again.front().studio_key) << "the studio kept its identity";

  const std::optional<int> ended = studio.terminate();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << *ended;
}

}  // namespace
