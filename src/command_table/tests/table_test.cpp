// The real table, joined from the modules' lists: unique names the router can
// match, window sets given on purpose, and every command reaching its handler
// from a page.
#include "command_table/table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "router/testing/call_helpers.hpp"
#include "library/library.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "mixer/commands.hpp"
#include "player_engine/player.hpp"
#include "player_pool/phone.hpp"
#include "player/setup/camera_ctl.hpp"
#include "powers/board.hpp"
#include "remote/remote.hpp"
#include "rim/rim.hpp"
#include "router/permissions.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"
#include "stage/stage.hpp"
#include "stage_overlay/themes.hpp"
#include "show_link/testing/fake_stage.hpp"
#include "stagelink/service.hpp"
#include "stagelink/sink.hpp"
#include "stagelink/testing/link.hpp"
#include "stagerules/stagerules.hpp"
#include "streamdeck/service.hpp"
#include "support_state/tee.hpp"
#include "triggers/triggers.hpp"

namespace router {
namespace {

using testing::quoted;
using testing::send;

// Gives each test the real command table, a router and permission check over it, and a registry
// holding just the phones until the test adds more. The host starts without an application, so a
// test whose command needs one builds it headless and sets host.app itself. A command whose state
// object is absent fails with a "has not been registered" text, so register that state before
// testing anything past it.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ring has to be in place before a command logs, because AppLogWritesThePageLine reads its
    // line back with ring_snapshot().
    support_state::install_ring();
    // The studio's phones: the set-up page's device lists name them, the frame command posts to them.
    registry.manage(std::make_shared<player_pool::phone::Phones>());
  }
  // Stops the runtime while the router, registry and host members are still alive, so work on the
  // executor does not outlive what it uses. A derived fixture that overrides this must still call
  // it.
  void TearDown() override { runtime.stop(); }

  // Every shared state object but the player, which this build never registers.
  void register_all_but_the_player() {
    // For tests whose commands need state but not the player's. StageLinkCommands does not use it,
    // because it registers a stagerules::Live of its own with a sink attached.
    registry.manage(std::make_shared<library::Zovuzo>());
    registry.manage(std::shared_ptr<stage::Stage>(stage::Stage::open(::testing::TempDir())));
    registry.manage(std::make_shared<stagerules::Live>());
    registry.manage(std::make_shared<powers::board::State>());
    registry.manage(std::make_shared<triggers::Triggers>());
    registry.manage(std::make_shared<mixer::commands::Mixer>());
    registry.manage(std::make_shared<streamdeck::DeckService>());
    registry.manage(std::make_shared<remote::Remote>());
    registry.manage(std::make_shared<rim::Rim>());
  }

  // A player over an in-memory camera control (none: a player started without one).
  std::shared_ptr<player::setup::CameraCtl> register_player(bool with_camera_ctl = true) {
    // The control is returned even when the player is not given it. With the default argument the
    // player and the test share one object, so a test can change settings directly and read them
    // through a command, or the other way round.
    auto ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
    player_engine::PlayerShared shared;
    if (with_camera_ctl) shared.ctl = ctl;
    // The hooks and the launcher are empty, so these tests cover the player's set-up state and not
    // playback.
    registry.manage(std::make_shared<player_engine::Player>(player_engine::Hooks{}, shared, player_engine::Player::Launcher{}));
    return ctl;
  }

  // The JSON text of a successful answer, or the failure's text.
  std::string answer(const std::string& name, const std::string& body) {
    // Waits for the reply and turns it into one comparable string: a success is the bare JSON
    // text, a failure is its JSON after "failure ". A failure text therefore shows up in quotes,
    // and a structured failure as an object. std::get throws on a bytes answer, so a command that
    // succeeds with raw bytes has to be read through send() instead.
    auto reply = send(router, host, name, body)->wait();
    if (!reply) return "(no reply)";
    if (auto* failure = std::get_if<shell::Failure>(&*reply)) return "failure " + failure->json;
    return std::get<shell::JsonAnswer>(*reply).text;
  }

  // Declaration order matters from here to host, since members are built top down: the router
  // needs the table, the permissions need the router, and the host takes the registry's address
  // and the runtime's executor.
  std::span<const Command> table = command_table::command_table();
  Router router{table};
  Permissions permissions{router};
  shell::StateRegistry registry;
  shell::Runtime runtime{2, 1};
  // The null first member is the application. Tests that set host.app lend it a raw pointer, so
  // their local app has to stay alive for as long as they send commands.
  Host host{nullptr, &registry, runtime.executor()};
};

// The modules' lists never give one name twice, and every name is one the
// router's matching can reach.
TEST_F(TableTest, UniqueNamesWithinTheMatchedLengths) {
  // Without this an empty table would pass, as the loop below would check nothing.
  ASSERT_FALSE(table.empty());
  std::set<std::string_view> names;
  for (const Command& command : table) {
    // insert() reports false in second when the name is already in the set, which catches a clash
    // between two modules' lists as well as one inside a single list.
    EXPECT_TRUE(names.insert(command.name).second) << command.name << " is listed twice";
    EXPECT_GE(command.name.size(), kShortestName) << command.name;
    EXPECT_LE(command.name.size(), kLongestName) << command.name;
    // Together these two lines tie the runs field to the function that is set. A Main command must
    // have run_main and no run_task, a Task command the reverse, and a command with another runs
    // value must have neither.
    EXPECT_EQ(command.runs == Runs::Main, static_cast<bool>(command.run_main)) << command.name;
    EXPECT_EQ(command.runs == Runs::Task, static_cast<bool>(command.run_task)) << command.name;
  }
}

// Every command narrower than the thirteen app windows, with the windows it is
// for: a module that narrows or widens a command's windows changes this list
// on purpose.
struct Narrowed {
  // One exception to the default window set: the command's name and the exact set its table row
  // must carry.
  std::string_view command;
  Windows windows;
};
// Commands missing from this list are expected to have Windows::App. The order of the rows does
// not matter, because the lookup is a linear search by name.
constexpr Narrowed kNarrowed[] = {
    {"help_approve", Windows::HelpApprove},   {"help_decline", Windows::HelpApprove},
    {"help_prompt", Windows::Help},           {"help_stop", Windows::HelpBar},
    {"help_fix_approve", Windows::Main},      {"help_fix_decline", Windows::Main},
    {"help_fix_undo", Windows::Main},         {"phonecam_code", Windows::Main},
    {"phonecam_forget", Windows::Main},       {"phonecam_frame", Windows::Main},
    {"phonecam_pairings", Windows::Main},     {"phonecam_poll", Windows::Main},
    {"phonecam_rtc_answer", Windows::Main},   {"phonecam_rtc_close", Windows::Main},
    {"phonecam_rtc_ice", Windows::Main},      {"phonecam_second", Windows::Main},
    {"phonecam_send", Windows::Main},         {"phonecam_start", Windows::Main},
    {"phonecam_stop", Windows::Main},         {"podcast_answer", Windows::Main},
    {"podcast_guests", Windows::Main},        {"podcast_invite", Windows::Main},
    {"podcast_link", Windows::Main},          {"podcast_new_link", Windows::Main},
    {"podcast_poll", Windows::Main},          {"podcast_remove", Windows::Main},
    {"podcast_send", Windows::Main},          {"podcast_set_live", Windows::Main},
    {"podcast_set_volume", Windows::Main},    {"show_demo", Windows::Main},
    {"show_event", Windows::Main},
};

TEST_F(TableTest, EveryWindowSetIsDeliberate) {
  // Catches a row left behind after its command was renamed or removed. The loop over the table
  // further down could not notice it, since it starts from the commands that exist.
  for (const Narrowed& narrowed : kNarrowed) EXPECT_NE(router.find(narrowed.command), nullptr) << narrowed.command;
  const char* const kSupportWindows[] = {"help-approve", "help-bar"};
  for (const Command& command : table) {
    SCOPED_TRACE(std::string(command.name));
    // The projection compares each row's command field with the name. Reaching the end means the
    // command has no exception, so show_event expects Windows::Main while player_state, which is
    // not listed, expects Windows::App.
    const auto* narrowed = std::ranges::find(kNarrowed, command.name, &Narrowed::command);
    const Windows expected = narrowed == std::end(kNarrowed) ? Windows::App : narrowed->windows;
    EXPECT_EQ(command.windows, expected);
    // The shell's permission check answers exactly the row's set.
    for (std::string_view label : kAppWindows)
      EXPECT_EQ(permissions.allowed(command.name, label), window_in(command.windows, label)) << label;
    // The two help windows get their own loop, so an app command wrongly allowed from a help
    // window also fails here, as does a help command missing its own window.
    for (const char* label : kSupportWindows)
      EXPECT_EQ(permissions.allowed(command.name, label), window_in(command.windows, label)) << label;
  }
}

// The expected answers are written out by hand, unlike EveryWindowSetIsDeliberate, which compares
// the permission check with window_in(). If both went wrong in the same way, that test would still
// pass and this one would fail.
TEST_F(TableTest, WindowSets) {
  struct Case {
    const char* command;
    const char* window;
    bool allowed;
  };
  // The help rows show the difference between the sets: help_approve is refused from "help-bar",
  // while help_prompt, with Windows::Help, is allowed from both help windows. A window label that
  // is not known is refused for a known command, yet an unknown command is let through.
  const Case cases[] = {
      {"show_event", "main", true},        {"show_event", "pop-events", false},
      {"phonecam_frame", "cameras", false}, {"podcast_levels", "pop-sound", true},
      {"help_stop", "main", false},        {"help_stop", "help-bar", true},
      {"help_approve", "help-approve", true}, {"help_approve", "help-bar", false},
      {"help_prompt", "help-approve", true}, {"help_prompt", "help-bar", true},
      {"player_state", "pop-deck", true},  {"player_state", "help-bar", false},
      {"player_state", "pop-unknown", false}, {"support_send", "pop-chat", true},
      {"no_such_command", "help-bar", true},  // left for the router to answer "not found"
  };
  for (const Case& c : cases)
    EXPECT_EQ(permissions.allowed(c.command, c.window), c.allowed) << c.command << " from " << c.window;
}

TEST_F(TableTest, NamesMatchOnlyInTheirExactCase) {
  for (const Command& command : table) {
    std::string upper(command.name);
    // Raises just the first letter, so "deck_faces" becomes "Deck_faces". This relies on names
    // starting with a lower-case letter: any other first character would leave the name unchanged,
    // and the lookup would find it. The cast to unsigned char is needed because std::toupper is
    // undefined for negative values.
    upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
    EXPECT_EQ(router.find(upper), nullptr) << upper;
    // Compares addresses, so the router must hand back the table's own row rather than a copy or
    // another row of equal content.
    EXPECT_EQ(router.find(command.name), &command);
  }
}

// Every command of the real table has its handler, is found by its name and
// is allowed from its windows; the handlers are tested by their modules.
TEST_F(TableTest, EveryCommandIsBuiltAndRoutableFromItsWindows) {
  for (const Command& command : table) {
    SCOPED_TRACE(std::string(command.name));
    // Picks one window that the command's set should contain: "help-approve" for HelpApprove and
    // Help, "help-bar" for HelpBar, and "main" for the rest. A new window set without the main
    // window needs a branch here, or the permission check below fails for its commands.
    const char* window = command.windows == Windows::HelpApprove || command.windows == Windows::Help ? "help-approve"
                         : command.windows == Windows::HelpBar                                     ? "help-bar"
                                                                                                   : "main";
    EXPECT_TRUE(command.built);
    EXPECT_EQ(router.find(command.name), &command);
    EXPECT_TRUE(permissions.allowed(command.name, window));
  }
}

// The arguments are well formed and the fixture registers no player, so what is left to fail is
// the missing state. The failure names both the state and the command.
TEST_F(TableTest, CommandsTakingThePlayerFailBeforeItIsRegistered) {
  EXPECT_EQ(send(router, host, "player_play", R"({"path":"a.mp4","looping":false})")->failure(),
            quoted("state `player` of command `player_play` has not been registered"));
}

TEST_F(TableTest, ArgumentFailuresOfTheRealTable) {
  // Each number is valid JSON but just too large for its type: a u8 ends at 255 and a u16 at
  // 65535. The expected texts show that such a value is refused rather than wrapped or clamped.
  EXPECT_EQ(send(router, host, "podcast_set_volume", R"({"guestId":"g","volume":300})")->failure(),
            quoted("invalid args `volume` for command `podcast_set_volume`: invalid value: integer `300`, expected u8"));
  EXPECT_EQ(send(router, host, "phonecam_rtc_ice", R"({"candidate":"c","sdpMLineIndex":70000})")->failure(),
            quoted("invalid args `sdpMLineIndex` for command `phonecam_rtc_ice`: invalid value: integer `70000`, "
                   "expected u16"));
  EXPECT_EQ(send(router, host, "popout_open", "{}")->failure(),
            quoted("invalid args `section` for command `popout_open`: command popout_open missing required key section"));
}

// A body nested far past the parser's limit inside one argument is blamed on
// that argument, not on the command's first one.
TEST_F(TableTest, ADeeplyNestedArgumentIsTheOneNamed) {
  // The reported column counts from the start of the whole body. In the first case the text before
  // the brackets is 23 characters long, so the brackets start at column 24 and the one at column
  // 150 is the 127th; with the body's own object that makes 128 levels. In the second they start
  // at column 13, and 139 is again the 127th. Renaming an argument or changing the text before it
  // moves the column.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  EXPECT_EQ(send(router, host, "phonecam_send", R"({"sessionId":"s","msg":)" + deep + "}")->failure(),
            quoted("invalid args `msg` for command `phonecam_send`: recursion limit exceeded at line 1 column 150"));
  EXPECT_EQ(send(router, host, "captions_set", R"({"language":)" + deep + "}")->failure(),
            quoted("invalid args `language` for command `captions_set`: recursion limit exceeded at line 1 column "
                   "139"));
}

// The mixer's arguments are refused by the router before a handler runs
// (this host has no application, which a handler would need).
TEST_F(TableTest, MixerArgumentsAreReadBeforeTheHandler) {
  // The mixer is registered so that the failures below cannot come from missing state.
  registry.manage(std::make_shared<mixer::commands::Mixer>());
  EXPECT_EQ(send(router, host, "mixer_pick_music", R"({"app":5})")->failure(),
            quoted("invalid args `app` for command `mixer_pick_music`: invalid type: integer `5`, expected a string"));
  EXPECT_EQ(send(router, host, "mixer_set_level", R"({"channel":"drums","level":10})")->failure(),
            quoted("invalid args `channel` for command `mixer_set_level`: unknown variant `drums`, expected one of "
                   "`music`, `mic`, `effects`, `chat`, `stage`"));
  EXPECT_EQ(send(router, host, "mixer_set_ducking", R"({"rule":"voiceMusik","on":true})")->failure(),
            quoted("invalid args `rule` for command `mixer_set_ducking`: unknown variant `voiceMusik`, expected one of "
                   "`voiceMusic`, `voiceEffects`, `effectsMusic`"));
  // A valid call on the same host succeeds, which shows that this command needs no application and
  // that the failures above come from their arguments.
  EXPECT_EQ(answer("vmic_state", "{}"), R"({"restartPending":false})");
}

// An event or rule list that cannot be read fails with the reader's message
// before a stage rules handler runs (this host has no application for one).
TEST_F(TableTest, StageRuleArgumentsAreReadBeforeTheHandler) {
  // With the state present, the failures below come from reading the arguments and not from an
  // unregistered object.
  register_all_but_the_player();
  struct Case {
    const char* command;
    const char* body;
    const char* failure;
  };
  // The argument called rules differs between the two commands: a boolean for stage_event, a list
  // for stage_rules_set. In the last case the first rule reads well and the failure comes from the
  // second, whose cooldownMs has a fraction where a whole number is required.
  const Case cases[] = {
      {"stage_event", R"({"event":{"kind":"chat","text":"a","text":"b"}})",
       "invalid args `event` for command `stage_event`: duplicate field `text`"},
      {"stage_event", R"({"event":{"kind":"follow"},"rules":"yes"})",
       R"(invalid args `rules` for command `stage_event`: invalid type: string "yes", expected a boolean)"},
      {"stage_rules_set",
       R"({"rules":[{"id":"a","when":{"kind":"follow"},"power":{"id":"p"}},{"id":"b","cooldownMs":2.5}]})",
       "invalid args `rules` for command `stage_rules_set`: invalid type: floating point `2.5`, expected u64"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.command, c.body), "failure " + quoted(c.failure)) << c.body;
}

// The rim light's settings are read by their own rules, a key given twice
// inside them included, and come back sanitized.
TEST_F(TableTest, RimSettingsAsThePageSendsThem) {
  registry.manage(std::make_shared<rim::Rim>());
  EXPECT_EQ(answer("rim_set", R"({"settings":{"shared":{"kelvin":3000,"kelvin":4000}},"save":false})"),
            "failure " + quoted("invalid args `settings` for command `rim_set`: duplicate field `kelvin`"));
  // The unknown key "extra" does not fail the command, and kelvin 1 is accepted here and raised to
  // 2700.0 in the state read back below. Out-of-range settings are corrected, whereas the repeated
  // key above is refused.
  EXPECT_EQ(answer("rim_set", R"({"settings":{"on":true,"shared":{"kelvin":1},"extra":0},"save":false})"), "null");
  const std::string state = answer("rim_state", "{}");
  // Compares just the start and the end of the text, so the settings in between can change without
  // touching this test. The order of the keys shown is still fixed by it.
  EXPECT_TRUE(state.starts_with(R"({"settings":{"on":true,"same":true,"capture":false,"hud":true,"shared":{"kelvin":2700.0,)"))
      << state;
  EXPECT_TRUE(state.ends_with(R"("screens":{}},"displays":[]})")) << state;
}

TEST_F(TableTest, RawCommandsWithAJsonBodyReachTheirHandlers) {
  register_all_but_the_player();
  // The failure lacks the "invalid args" opening that the router gives to argument failures, which
  // shows that the JSON body got as far as the handler and was refused there.
  EXPECT_EQ(send(router, host, "phonecam_frame", R"({"a":1})")->failure(), quoted("frame body must be raw bytes"));
}

// The deck commands as the page calls them, on a service the test registers.
TEST_F(TableTest, DeckCommandsThroughTheRouter) {
  registry.manage(std::make_shared<streamdeck::DeckService>());
  EXPECT_EQ(answer("deck_status", "{}"),
            R"({"devices":[],"state":"none","model":null,"message":null,"otherApp":false})");
  // A slot may be null, an object, or an array holding the fields in order, so ["t2"] is a key
  // with id "t2" and an empty name. The state check at the end of the test looks at that third
  // slot.
  EXPECT_EQ(answer("deck_layout", R"({"pages":[{"slots":[null,{"id":"t1","name":"Go"},["t2"]]}],"page":0})"), "null");
  // The message counts pages and keys from 1, so index 0 of each is reported as "page 1, key 1".
  // The earlier layout has to survive this refusal, because its third slot is read at the end.
  EXPECT_EQ(answer("deck_layout", R"({"pages":[{"slots":[{"id":""}]}],"page":0})"),
            R"(failure "page 1, key 1: id must be 1 to 128 characters")");
  // A face needs size × size × 4 bytes. Size 1 needs 4, which is what the text decodes to; the
  // same text with size 2 would need 16 and is refused with both counts in the message.
  EXPECT_EQ(answer("deck_faces", R"({"faces":[{"id":"f","size":1,"rgba":"AQIDBA=="}]})"), "null");
  EXPECT_EQ(answer("deck_faces", R"({"faces":[{"id":"f","size":2,"rgba":"AQIDBA=="}]})"),
            R"(failure "f: face must be 16 bytes, 4 sent")");
  // Two items are sent and the command answers "null", but one is kept, as the videos check below
  // shows. An item that is not taken does not fail the call.
  EXPECT_EQ(answer("deck_videos", R"({"items":[{"id":"a b","name":"x"},{"id":"ok","name":"y"}],"guest":false})"),
            "null");

  // Arguments that do not decode fail in the router, before the handler.
  const auto failure = [&](const char* name, const char* body) { return send(router, host, name, body)->failure(); };
  EXPECT_TRUE(failure("deck_layout", R"({"pages":[]})").starts_with("\"invalid args `page`"));
  EXPECT_NE(failure("deck_layout", R"({"pages":[{"slots":[{"id":"a","id":"b"}]}],"page":0})").find("duplicate field `id`"),
            std::string::npos);
  EXPECT_TRUE(failure("deck_faces", R"({"faces":[{"id":"f","size":-1,"rgba":""}]})").starts_with("\"invalid args `faces`"));

  const auto deck = registry.try_get<streamdeck::DeckService>();
  ASSERT_TRUE(deck);
  // The state is shared with the service, so its lock is held while the fields are read. It stays
  // held to the end of the test, so send no deck command below this line: a handler wanting the
  // lock would block while the test waits for its reply.
  std::lock_guard lock(deck->shared().lock);
  const auto& state = deck->shared().state;
  ASSERT_EQ(state.pages.size(), 1U);
  EXPECT_EQ(state.pages[0].slots[2], (streamdeck::DeckKey{"t2", ""})) << "a key given as an array";
  EXPECT_EQ(state.faces.at("f").size, 1U);
  ASSERT_EQ(state.videos.size(), 1U);
  // Three calls above were answered with "null", a layout, a face and a video list, yet the
  // revision is 2, so not every accepted call moves it.
  EXPECT_EQ(state.revision, 2U);
}

TEST_F(TableTest, AppLogWritesThePageLine) {
  // Uses send() and not answer() because the window label matters here: it is the fourth argument,
  // and it appears in the logged line. The doubled backslashes leave JSON escapes in the body, so
  // the handler receives a real line break.
  auto sent = send(router, host, "app_log", "{\"line\":\"a\\r\\nb\"}", "pop-chat");
  auto reply = sent->wait();
  ASSERT_TRUE(reply);
  EXPECT_EQ(std::get<shell::JsonAnswer>(*reply).text, "null");
  const auto ring = support_state::ring_snapshot();
  // back() on an empty ring is undefined, so the test has to stop here if nothing was logged.
  ASSERT_FALSE(ring.empty());
  EXPECT_EQ(ring.back(), "page window=pop-chat a");  // the ring keeps a message's first line
}

// The camera set-up guide and the settings command as a page calls them.
TEST_F(TableTest, CameraGuideAnswersTheLinuxStepsAndSettingsPanesFail) {
  auto guide = json::parse(answer("mac_camera_guide", "{}"));
  ASSERT_TRUE(guide) << guide.error().message;
  const json::Object* object = guide->if_object();
  ASSERT_NE(object, nullptr);
  ASSERT_FALSE(object->empty());
  // Takes the last member by position, so "family" must stay the final key of the answer. The
  // check for an empty object above is what makes std::prev valid.
  const json::Member& last = *std::prev(object->end());
  EXPECT_EQ(last.key, "family");
  EXPECT_EQ(json::to_text(last.value), R"("linux")");
  const json::Object* steps = object->find("steps")->if_object();
  ASSERT_NE(steps, nullptr);
  ASSERT_NE(steps->find("linux"), nullptr);
  // to_text() writes JSON, in which the quotes of the shell command appear as \", so the searched
  // text carries the backslashes too.
  EXPECT_NE(json::to_text(*steps->find("linux")).find(R"(sudo modprobe v4l2loopback card_label=\"Zarnell Zovuzo\")"),
            std::string::npos);

  // rfind(text, 0) can match at position 0 alone, so this tests how the failure begins and leaves
  // the rest of its wording free. The call without a pane is no argument failure; it gets a
  // message of its own.
  EXPECT_EQ(answer("mac_camera_open_settings", R"({"pane":"camera"})").rfind("failure \"Linux has no camera privacy", 0),
            0u);
  EXPECT_EQ(answer("mac_camera_open_settings", "{}").rfind("failure \"Linux has no camera settings to open", 0), 0u);
}

TEST_F(TableTest, SetupStateAnswersFromThePlayersCameraSetUp) {
  auto ctl = register_player();
  // Blur is switched on through the control itself, so "on":true in the answer proves that the
  // command reads this very object and not fresh defaults.
  ASSERT_TRUE(ctl->set_blur(true));
  auto state = json::parse(answer("setup_state", "{}"));
  ASSERT_TRUE(state) << state.error().message;
  const json::Object* object = state->if_object();
  ASSERT_NE(object, nullptr);
  // Values are compared as JSON text, which is why the strings carry their quotes.
  for (const auto& [key, value] : {std::pair{"blur", R"({"on":true})"}, std::pair{"mode", R"("camera")"},
                                   std::pair{"device", R"("Zarnell Zovuzo")"}, std::pair{"later", "false"}}) {
    ASSERT_TRUE(object->contains(key)) << key;
    EXPECT_EQ(json::to_text(*object->find(key)), value) << key;
  }
}

TEST_F(TableTest, SetupRecordsReachTheCameraSetUp) {
  auto ctl = register_player();
  // Each command's effect is checked on the shared control rather than by its "null" answer alone.
  // The transition is the exception: it is read back through its own command.
  EXPECT_EQ(answer("setup_look", R"({"look":{"flip_h":true,"brightness":-20},"save":true})"), "null");
  EXPECT_TRUE(ctl->look().flip_h);
  EXPECT_EQ(ctl->look().brightness, -20);
  EXPECT_EQ(answer("setup_blur", R"({"blur":{"on":true}})"), "null");
  EXPECT_TRUE(ctl->blur());
  EXPECT_EQ(answer("setup_mode", R"({"mode":"layer"})"), "null");
  EXPECT_EQ(ctl->mode(), player::setup::Mode::Layer);
  EXPECT_EQ(answer("scene_transition_set", R"({"transition":{"kind":"wipe","ms":250}})"), "null");
  EXPECT_EQ(answer("scene_transition_get", "{}"), R"({"kind":"wipe","ms":250})");
  EXPECT_EQ(answer("camera_modes", R"({"id":"cam"})"), "[]");
}

TEST_F(TableTest, NoStageWorldTilesAreOffered) { EXPECT_EQ(answer("scenes_worlds", "{}"), "[]"); }

TEST_F(TableTest, StageThemesListsTheSeventeenBuiltInThemes) {
  const std::string text = answer("stage_themes", "{}");
  const auto parsed = json::parse(text);
  ASSERT_TRUE(parsed) << text;
  const json::Array* pairs = parsed->if_array();
  ASSERT_TRUE(pairs) << text;
  // Adding or removing a built-in theme changes this count and the test's name.
  ASSERT_EQ(pairs->size(), 17u) << text;
  EXPECT_TRUE(text.starts_with(R"([["glass","Glass"],)")) << text;
  std::set<std::string> ids;
  for (const json::Value& pair : *pairs) {
    const json::Array* fields = pair.if_array();
    // Stops before the two elements are indexed, since reading past a shorter array would be
    // undefined.
    ASSERT_TRUE(fields && fields->size() == 2) << json::to_text(pair);
    const json::String* id = (*fields)[0].if_string();
    ASSERT_TRUE(id && (*fields)[1].if_string()) << json::to_text(pair);
    // Ties the list offered to the page to the lookup by id, so a listed theme that could not be
    // found again fails here. The set compared after the loop shows that no id is listed twice.
    EXPECT_NE(stage_overlay::themes::theme_by_id(*id), nullptr) << *id;
    ids.insert(*id);
  }
  EXPECT_EQ(ids.size(), pairs->size());
}

TEST_F(TableTest, RecordsThatDoNotReadGiveTheArgumentFailure) {
  // The player is registered with a control so that these failures come from the records, and so
  // that the control can be checked for changes afterwards.
  auto ctl = register_player();
  struct Case {
    const char* command;
    const char* body;
    const char* failure;
  };
  const Case cases[] = {
      {"setup_look", R"({"look":5,"save":false})",
       "invalid args `look` for command `setup_look`: invalid type: integer `5`, expected struct Look"},
      {"setup_mode", R"({"mode":"sideways"})",
       "invalid args `mode` for command `setup_mode`: unknown variant `sideways`, expected `camera` or `layer`"},
      {"scene_transition_set", R"({"transition":{"kind":"spin"}})",
       "invalid args `transition` for command `scene_transition_set`: unknown variant `spin`, expected one of "
       "`cut`, `fade`, `wipe`, `zoom`"},
      {"setup_blur", "{}",
       "invalid args `blur` for command `setup_blur`: command setup_blur missing required key blur"},
      // A record is read as sent: a key given twice inside it fails the command.
      {"setup_look", R"({"look":{"rotation":90,"rotation":180},"save":true})",
       "invalid args `look` for command `setup_look`: duplicate field `rotation`"},
      {"setup_look", R"({"look":{"rect":{"x":0,"w":540,"w":600}},"save":true})",
       "invalid args `look` for command `setup_look`: duplicate field `w`"},
      {"scene_transition_set", R"({"transition":{"kind":"fade","ms":100,"kind":"cut"}})",
       "invalid args `transition` for command `scene_transition_set`: duplicate field `kind`"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.command, c.body), "failure " + quoted(c.failure)) << c.body;
  // A refused record must leave nothing half applied. One case sends rotation 90 and then 180, and
  // another sends w 540 and then 600, yet rotation is still 0 and the width still 1080.
  EXPECT_EQ(ctl->mode(), player::setup::Mode::Camera) << "nothing changed";
  EXPECT_EQ(ctl->look().rotation, 0);
  EXPECT_EQ(ctl->look().rect.w, 1080u);
}

TEST_F(TableTest, ARepeatedArgumentTakesItsLastValue) {
  auto ctl = register_player();
  // Between whole arguments the last one wins, unlike a key repeated inside a record. The later
  // look replaces the earlier one without merging, so the rotation of 90 is gone and stays 0 while
  // flip_v is set.
  EXPECT_EQ(answer("setup_look", R"({"look":{"rotation":90},"save":false,"look":{"flip_v":true}})"), "null");
  EXPECT_TRUE(ctl->look().flip_v);
  EXPECT_EQ(ctl->look().rotation, 0);
  EXPECT_EQ(answer("setup_mode", R"({"mode":"layer","mode":"camera","mode":"layer"})"), "null");
  EXPECT_EQ(ctl->mode(), player::setup::Mode::Layer);
}

TEST_F(TableTest, PhoneLaneKeysAreNamedAsTheirLanes) {
  auto ctl = register_player();
  // The source commands announce their changes through the application handle.
  shell::Config config;
  config.identifier = "zz-router-table-test";
  auto app = shell::Builder().build_headless(config);
  ASSERT_TRUE(app) << app.error();
  // Needed before the first source command, which would otherwise have no application through
  // which to announce its change.
  host.app = app->get();
  // The number after "phone" is read as a number, so "phone02" is lane 2 and "phone+3" is lane 3.
  // The new source gets the id "s2" because "s1" already exists, and the next call points "s1" at
  // lane 3. That is why sources[0] is "Phone camera 3" and sources[1] is "Phone camera 2".
  EXPECT_EQ(answer("setup_source_add", R"({"camera":"phone02"})"), R"("s2")");
  EXPECT_EQ(answer("setup_select", R"({"camera":"phone+3","source":"s1"})"), "null");
  const auto sources = ctl->settings().sources;
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].camera_name, "Phone camera 3");
  EXPECT_EQ(sources[1].camera_name, "Phone camera 2");
  // "phone1" is not taken as a lane. It goes down the webcam path and fails there, as no such
  // webcam is connected.
  EXPECT_EQ(answer("setup_source_add", R"({"camera":"phone1"})"),
            R"(failure {"status":0,"code":"setup_failed","message":"that webcam is not connected"})")
      << "a webcam key";
}

TEST_F(TableTest, SetupCommandsFailOnAPlayerWithoutCameraSetUp) {
  // The player is registered but holds no camera control, so the failure must be the handlers' own
  // text and not the router's message about missing state.
  register_player(false);
  for (const char* name : {"setup_state", "setup_later", "scene_transition_get"})
    EXPECT_EQ(answer(name, "{}"), "failure " + quoted("camera set-up is not running")) << name;
}

// The window commands on a headless application: nothing can be opened, but
// every answer is a failure text or a value, before and after the layout loads.
TEST_F(TableTest, WindowCommandsAnswerWithoutWindows) {
  shell::Config config;
  config.identifier = "zz-router-window-test";
  auto app = shell::Builder().build_headless(config);
  ASSERT_TRUE(app) << app.error();
  host.app = app->get();
  const std::string not_loaded = "failure " + quoted("the window layout is not loaded yet");
  EXPECT_EQ(answer("popout_list", "{}"), not_loaded);
  EXPECT_EQ(answer("popout_open", R"({"section":"library"})"), not_loaded);
  // The layout is still not loaded here, yet the answer is "unknown section", so the name is
  // checked first and its case matters.
  EXPECT_EQ(answer("popout_open", R"({"section":"Library"})"), "failure " + quoted("unknown section"));
  const auto shown = json::parse(answer("displays", "{}"));
  ASSERT_TRUE(shown && shown->if_array());
  // The list may be empty on a machine without displays, in which case this loop checks nothing.
  // The test requires a list, not a display.
  for (const json::Value& display : *shown->if_array()) {
    const json::Object* record = display.if_object();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->find("name") && record->find("id") && record->find("scale") && record->find("primary"));
  }
  EXPECT_EQ(answer("displays", "{}"), json::to_text(*shown)) << "the list is stable";
}

TEST_F(TableTest, StageBattleRefusesABadBattleRecord) {
  register_all_but_the_player();
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"battle":{"active":true,"battleId":"b","endsAtMs":1,"teams":[],"active":false},"test":true})",
       "duplicate field `active`"},
      {R"({"battle":{"active":true,"battleId":"b","teams":[]},"test":true})", "missing field `endsAtMs`"},
      {R"({"battle":{"active":true,"battleId":"b","endsAtMs":1,"teams":[{"side":"Left"}]},"test":true})",
       "unknown variant `Left`"},
  };
  for (const Case& c : cases) {
    const std::string failure = send(router, host, "stage_battle", c.body)->failure();
    // Both the argument and the reason have to appear, but the whole text is not compared, so the
    // wording around them may change.
    EXPECT_NE(failure.find("invalid args `battle` for command `stage_battle`"), std::string::npos) << failure;
    EXPECT_NE(failure.find(c.error), std::string::npos) << failure;
  }
}

}  // namespace
}  // namespace router


namespace router {
namespace {

// The stage's immediate commands as the page calls them: arguments are read
// by the router before a handler runs, the preview answers raw bytes.
TEST_F(TableTest, StageThemeAndTrackCommandsThroughTheRouter) {
  register_all_but_the_player();
  // The two refusals come from different places. A string for w fails in the router with a plain
  // text, while 15 reads as a u32 and is turned down by the handler as out of range, with a
  // structured failure.
  EXPECT_EQ(send(router, host, "stage_theme_preview", R"({"id":"glass","w":"100","h":50})")->failure(),
            quoted("invalid args `w` for command `stage_theme_preview`: invalid type: string \"100\", expected u32"));
  EXPECT_EQ(answer("stage_theme_preview", R"({"id":"glass","w":15,"h":50})"),
            R"(failure {"status":0,"code":"stage_failed","message":"Preview size is out of range."})");
  // A success here carries bytes, which answer() cannot read, so the reply is taken from send()
  // directly. The expected size is 100 × 50 pixels at 4 bytes each, 20,000.
  auto reply = send(router, host, "stage_theme_preview", R"({"id":"glass","w":100,"h":50,"tint":"#336699"})")->wait();
  ASSERT_TRUE(reply);
  const auto* picture = std::get_if<shell::BytesAnswer>(&*reply);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bytes.size(), 20'000u);

  EXPECT_TRUE(answer("stage_theme_style", R"({"id":"neon"})").starts_with(R"({"id":"neon",)"));
  // Theme ids match in their exact case: "neon" is answered just above and "Neon" is not known.
  EXPECT_EQ(answer("stage_theme_style", R"({"id":"Neon","tint":"#ffffff"})"),
            R"(failure {"status":0,"code":"stage_failed","message":"That design is not known."})");
  EXPECT_EQ(answer("now_playing_get", "{}"), "null");
}


// The show link's two commands as the page calls them: the status, the test
// cue's checks, and the test cue reaching a connected Stage.
class StageLinkCommands : public TableTest {
 protected:
  // The base set-up runs first, then the test's own link is registered and given to the stage
  // rules as their sink. The commands, the rules and the test therefore all work on one Service.
  void SetUp() override {
    TableTest::SetUp();
    registry.manage(link);
    auto live = std::make_shared<stagerules::Live>();
    live->set_sink(std::make_shared<stagelink::StageLinkSink>(link));
    registry.manage(live);
  }
  void TearDown() override {
    // Stops following the stage before the base class stops the runtime. The dependency function
    // can be empty because the link is being switched off.
    stagelink::follow_with(*link, false, {});
    TableTest::TearDown();
  }

  // Created with the fixture, before SetUp() registers it, and kept as a member so that tests and
  // TearDown() can drive it directly.
  std::shared_ptr<stagelink::Service> link = std::make_shared<stagelink::Service>();
};

TEST_F(StageLinkCommands, StatusAndTestCues) {
  EXPECT_EQ(answer("stage_link_status", "{}"), R"({"state":"off","name":""})");
  struct Case {
    const char* body;
    const char* answer;
  };
  const std::string long_cue(65, 'a');
  const std::string longest_cue(64, 'a');
  // The checks run in order: arguments first, then the cue's name, then the connection.
  // "Strobe-2_b" passes the name check with its capital, digit, hyphen and underscore, and so gets
  // as far as "not connected"; an empty name, a space or an accented letter stops at "unknown
  // light".
  const Case refused[] = {
      {R"({"cue":"","at":"now"})", "failure \"unknown light\""},
      {R"({"cue":"two words","at":"now"})", "failure \"unknown light\""},
      {R"({"cue":"caf\u00e9","at":"now"})", "failure \"unknown light\""},
      {R"({"cue":"strobe","at":"sideways"})",
       "failure \"invalid args `at` for command `stage_link_send`: unknown variant `sideways`, expected one of `now`, "
       "`beat`, `bar`\""},
      {R"({"cue":"Strobe-2_b","at":"bar"})", "failure \"Glimmer Kit is not connected\""},
  };
  for (const Case& c : refused) EXPECT_EQ(answer("stage_link_send", c.body), c.answer) << c.body;
  // Marks the edge of the length rule: 65 characters are refused as a name, while 64 pass and fail
  // just for want of a connection.
  EXPECT_EQ(answer("stage_link_send", R"({"cue":")" + long_cue + R"(","at":"now"})"), "failure \"unknown light\"");
  EXPECT_EQ(answer("stage_link_send", R"({"cue":")" + longest_cue + R"(","at":"now"})"),
            "failure \"Glimmer Kit is not connected\"");

  show_link::crypto::Key stage_secret{};
  stage_secret.fill(0x52);
  show_link::testing::FakeStage stage({.static_secret = stage_secret, .hello_v = std::nullopt});
  auto events = std::make_shared<stagelink::testing::RecordedEvents>();
  stagelink::follow_with(*link, true, [&] {
    return stagelink::testing::deps_to(stage.address(), std::make_shared<stagelink::testing::MemorySecrets>(),
                                       stagelink::testing::recording(events));
  });
  // Blocks until the link reports the state, so the status below is not read too early. At "allow"
  // the stage has not yet said hello: the status still shows the default name, and a valid cue is
  // still refused.
  ASSERT_TRUE(events->wait_for_state("allow"));
  EXPECT_EQ(answer("stage_link_status", "{}"), R"({"state":"allow","name":"Glimmer Kit"})");
  EXPECT_EQ(answer("stage_link_send", R"({"cue":"strobe","at":"bar"})"), "failure \"Glimmer Kit is not connected\"");

  // The hello moves the link from "allow" to "connected" and supplies the name that the status
  // then shows.
  stage.send(show_link::msg::Msg{show_link::msg::Hello{1, "stage", "1.0.0", "Test Stage", {}}});
  ASSERT_TRUE(events->wait_for_state("connected"));
  EXPECT_EQ(answer("stage_link_status", "{}"), R"({"state":"connected","name":"Test Stage"})");
  EXPECT_EQ(answer("stage_link_send", R"({"cue":"strobe","at":"bar"})"), "null");
  // "null" answers the page's command and does not prove that the stage has the cue, so the test
  // waits for it to arrive. The emptiness check keeps seen[0] from being read before there is a
  // connection.
  ASSERT_TRUE(stage.wait_until([](const auto& seen) {
    return !seen.empty() && std::ranges::any_of(seen[0].messages, [](const show_link::msg::Msg& m) {
      return std::holds_alternative<show_link::msg::Cue>(m.body);
    });
  }));
  const auto seen = stage.seen();
  for (const auto& message : seen[0].messages) {
    if (const auto* cue = std::get_if<show_link::msg::Cue>(&message.body)) {
      // Compares the whole cue, so the fields the page did not send must be empty too. It carries
      // seq 1 although several sends were refused before it, which shows that a refused cue uses
      // up no number.
      EXPECT_EQ(*cue, (show_link::msg::Cue{.id = "strobe", .hold_ms = std::nullopt, .at = show_link::msg::At::Bar,
                                           .section = std::nullopt, .seq = 1, .src = "test"}));
    }
  }
}

}  // namespace
}  // namespace router
