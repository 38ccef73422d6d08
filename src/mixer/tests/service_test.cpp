// The mixer service and its commands over fakes of the engine, the chat
// output slot, the input devices and the disk, with "mixer.json" in a folder
// of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/text.hpp"
#include "json/json.hpp"
#include "mixer/commands.hpp"
#include "test_support/temp_dir.hpp"

namespace mixer::commands {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the service told the engine.
struct Calls {
  // Guards what the engine callbacks record, since commands may run on two threads at once.
  std::mutex mutex;
  std::vector<std::optional<std::string>> chat_outs;
  int stops = 0;
  std::vector<Faders> faders;
  int writes = 0;
  bool fail_writes = false;
  mic_list::Listing devices = mic_list::Endpoints{};
};

// The callbacks capture calls by reference, so it has to outlive the mixer they are given to.
EngineLinks fake_engine(Calls& calls) {
  return {
      [&calls](std::optional<std::string_view> id) {
        std::lock_guard lock(calls.mutex);
        // emplace_back builds the stored optional string straight from the optional view, so the
        // text is copied and the record stays valid after the call.
        calls.chat_outs.emplace_back(id);
      },
      [&calls] {
        std::lock_guard lock(calls.mutex);
        ++calls.stops;
      },
      [&calls](const Faders& faders, const duck::Ducking&) {
        std::lock_guard lock(calls.mutex);
        calls.faders.push_back(faders);
      },
      [&calls] { return calls.devices; },
      [&calls](const fs::path& target, std::string_view bytes) -> std::expected<void, std::string> {
        // A simulated failure returns before the counter and the disk are touched, so writes
        // counts only attempts that reached the real writer.
        if (calls.fail_writes) return std::unexpected(std::string("disk full"));
        ++calls.writes;
        return settings::write_atomically(target, bytes);
      },
  };
}

class Service : public ::testing::Test {
 protected:
  Folder folder() const { return dir_.path(); }
  void put(const std::string& bytes) const { std::ofstream(dir_.path() / "mixer.json") << bytes; }
  // Loads the file afresh, past the mixer's cache, so a test can compare what was saved with what
  // the mixer believes.
  settings::Settings on_disk() const { return settings::load(dir_.path()); }
  bool file_exists() const { return fs::exists(dir_.path() / "mixer.json"); }
  // Gives a readable word on success, so a failed comparison shows that the command was accepted.
  std::string error_of(const auto& answer) const { return answer ? "<none>" : answer.error().code; }

  test_support::TempDir dir_;
  // Declared before the mixer, whose engine callbacks refer to it, and therefore destroyed after
  // it.
  Calls calls_;
  Mixer mixer_{fake_engine(calls_)};
};

// A level of 250 is cut to 100 before it is saved and handed on, so the disk and the engine agree.
// Music is fader 0 in the array the engine gets.
TEST_F(Service, LevelIsStoredWithinBoundsAndAlwaysHandedToTheEngine) {
  ASSERT_TRUE(set_level(mixer_, folder(), Channel::Music, 250));
  EXPECT_EQ(on_disk().music.level, 100);
  ASSERT_EQ(calls_.faders.size(), 1u);
  EXPECT_EQ(calls_.faders[0][0].level, 100);
  EXPECT_EQ(calls_.writes, 1);

  // The cycle compares the new settings with the old ones and skips an equal save. The engine is
  // told anyway.
  ASSERT_TRUE(set_level(mixer_, folder(), Channel::Music, 100));
  EXPECT_EQ(calls_.writes, 1) << "the same value writes nothing";
  EXPECT_EQ(calls_.faders.size(), 2u) << "and still reaches the engine";

  ASSERT_TRUE(set_muted(mixer_, folder(), Channel::Stage, true));
  ASSERT_TRUE(set_ducking(mixer_, folder(), duck::Rule::VoiceEffects, false));
  const settings::Settings saved = on_disk();
  EXPECT_TRUE(saved.stage.muted);
  EXPECT_FALSE(saved.ducking.voice_effects);
  EXPECT_TRUE(saved.ducking.voice_music);
  // Two level changes, one mute and one ducking switch make four cycles.
  EXPECT_EQ(calls_.chat_outs.size(), 4u) << "the chat output is noted on every cycle";
}

// The file already says on, yet switching on is refused before a change cycle starts. Neither the
// chat output nor a stop reaches the engine.
TEST_F(Service, SwitchingOnIsRefusedBeforeAnythingIsLoaded) {
  put(R"({"on": true})");
  const auto on = set_on(mixer_, folder(), true);
  EXPECT_EQ(error_of(on), "mixer_unsupported");
  EXPECT_EQ(on.error().message, "The mixer is not on this computer yet.");
  EXPECT_TRUE(calls_.chat_outs.empty()) << "no change cycle ran";
  EXPECT_EQ(calls_.stops, 0);

  // With the file gone the settings fall back to their defaults, where on is false. Switching off
  // then changes nothing on disk but still stops the engine.
  fs::remove(dir_.path() / "mixer.json");
  const auto off = set_on(mixer_, folder(), false);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->on);
  EXPECT_EQ(calls_.stops, 1);
  EXPECT_FALSE(file_exists()) << "\"on\" already false: nothing written";
}

// At most three further microphones can be listed. Adding needs a device that is present and is
// not the program's own microphone; removing needs neither.
TEST_F(Service, MoreMicrophones) {
  calls_.devices = mic_list::Endpoints{{{"a", "Desk"},
                                        {"b", "Head"},
                                        {"c", "Cam"},
                                        {"d", "Lapel"},
                                        {"own", "Zarnell Zovuzo Mic"},
                                        {"v", "Zarnell Zovuzo Mic 2"}},
                                       std::nullopt};
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(more_mic(mixer_, folder(), id, true)) << id;
  // Taken after the three accepted additions, so that the repeated one below can be shown to save
  // nothing.
  const int writes = calls_.writes;

  const auto fourth = more_mic(mixer_, folder(), "d", true);
  EXPECT_EQ(error_of(fourth), "mixer_more_mics");
  EXPECT_EQ(on_disk().more_mics, (std::vector<std::string>{"a", "b", "c"}));

  // Ids are matched without regard to case, so "B" is the listed "b". It succeeds even though the
  // list is full, because nothing is added.
  const auto again = more_mic(mixer_, folder(), "B", true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->more_mics, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(calls_.writes, writes) << "a listed id in another case writes nothing";

  // The four refusals differ: the phone is no microphone here, "own" and "v" carry the program's
  // own name, the latter with a number behind it, and the last id is not among the devices.
  for (const char* refused : {"phone", "own", "v", "unplugged"})
    EXPECT_EQ(error_of(more_mic(mixer_, folder(), refused, true)), "mixer_unknown_mic") << refused;

  // "a" is on the list already, but the device check comes first, so with no devices found even
  // that is refused.
  calls_.devices = std::unexpected(std::string("no sound server"));
  EXPECT_EQ(error_of(more_mic(mixer_, folder(), "a", true)), "mixer_unknown_mic") << "a failed listing is no devices";

  // Off needs no device: "A" is not plugged in any more.
  const auto removed = more_mic(mixer_, folder(), "A", false);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->more_mics, (std::vector<std::string>{"b", "c"}));
  // Removing an id that was never listed succeeds, so a caller can repeat the command without
  // harm.
  EXPECT_TRUE(more_mic(mixer_, folder(), "never-listed", false));
}

// Unlike ids, the program's own microphone name is compared with its exact case, so this
// lower-case name counts as some other device and is accepted.
TEST_F(Service, ExactCaseOfTheOwnMicrophoneName) {
  calls_.devices = mic_list::Endpoints{{{"x", "zarnell zovuzo mic"}}, std::nullopt};
  EXPECT_TRUE(more_mic(mixer_, folder(), "x", true));
}

// The limit is 260 characters, not bytes: 260 letters of two UTF-8 bytes each pass the length
// check and fail only as an unknown app. One more character makes the name itself bad.
TEST_F(Service, PickingMusic) {
  std::string names_260;
  for (int i = 0; i < 260; ++i) names_260 += "\u00e9";
  EXPECT_EQ(error_of(pick_music(mixer_, folder(), names_260)), "mixer_unknown_app");
  EXPECT_EQ(error_of(pick_music(mixer_, folder(), names_260 + "e")), "mixer_bad_app");
  EXPECT_FALSE(file_exists());

  put(R"({"musicApp": "player.exe"})");
  // The mixer caches its settings, so the file just written has to be reloaded for the saved app
  // to be there to clear.
  ASSERT_TRUE(mixer_.reload(folder()));
  const auto cleared = pick_music(mixer_, folder(), std::nullopt);
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->music_app);
  EXPECT_TRUE(cleared->apps.empty());
  EXPECT_FALSE(on_disk().music_app);
}

// Only one ".exe" in lower case is taken off the end. "Player.EXE" stays whole, "a.exe.exe"
// becomes "a.exe", and the app field keeps the full text.
TEST(MixerRows, ExeEndings) {
  struct Case {
    const char* app;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{"player.exe", "player"},
                                         {"Player.EXE", "Player.EXE"},
                                         {".exe", ""},
                                         {"exe", "exe"},
                                         {"a.exe.exe", "a.exe"}}) {
    const AppOut out = row(c.app, false);
    EXPECT_EQ(out.app, c.app);
    EXPECT_EQ(out.name, c.name) << c.app;
    EXPECT_FALSE(out.playing);
  }
}

// Names are compared without regard to case and ids play no part, so entries 2 and 4 count as
// repeats of the first. The order stays as given.
TEST(MixerRows, DistinctKeepsTheFirstOfEachName) {
  const std::vector<mic_list::Endpoint> endpoints{
      {"1", "Speakers"}, {"2", "SPEAKERS"}, {"3", "Phones"}, {"4", "Speakers"}};
  EXPECT_EQ(distinct(endpoints), (std::vector<mic_list::Endpoint>{{"1", "Speakers"}, {"3", "Phones"}}));
}

TEST_F(Service, StateAndOutputsAsThePageSeesThem) {
  put(R"({"musicApp": "player.exe", "chatOut": {"id": "o", "name": "Out"}, "moreMics": ["m"]})");
  const auto state = commands::state(mixer_, folder());
  ASSERT_TRUE(state);
  // The text is compared exactly, so the order of the keys counts as well. The faders missing from
  // the file show their defaults, and the chosen app is listed although it is not playing.
  EXPECT_EQ(json::write(*state),
            R"({"on":false,"faders":{"music":{"level":60,"muted":false},"mic":{"level":100,"muted":false},)"
            R"("effects":{"level":80,"muted":false},"chat":{"level":100,"muted":false},)"
            R"("stage":{"level":80,"muted":false}},"musicApp":"player.exe",)"
            R"("apps":[{"app":"player.exe","name":"player","playing":false}],"problem":null,)"
            R"("ducking":{"voiceMusic":true,"voiceEffects":true,"effectsMusic":true},)"
            R"("chatOut":{"id":"o","name":"Out"},"moreMics":["m"]})");
  // Merely asking for the state also tells the engine the saved chat output.
  EXPECT_EQ(calls_.chat_outs.back(), "o");
  EXPECT_TRUE(outputs().empty());
  // No outputs are listed, so even the id that is already saved cannot be picked.
  EXPECT_EQ(error_of(pick_output(mixer_, folder(), "o")), "mixer_unknown_output");
  EXPECT_EQ(json::write(vmic_state()), R"({"restartPending":false})");
}

// The first command loads the file into a cache. The level of 20 written behind it stays unseen
// until the reload, which then hands the faders and the chat output to the engine.
TEST_F(Service, TheFileIsReadOnceAndAgainOnlyOnReload) {
  put(R"({"mic": {"level": 10}})");
  ASSERT_EQ(commands::state(mixer_, folder())->faders.mic.level, 10);
  put(R"({"mic": {"level": 20}, "chatOut": {"id": "o", "name": "Out"}})");
  EXPECT_EQ(commands::state(mixer_, folder())->faders.mic.level, 10);

  const int stops = calls_.stops;
  ASSERT_TRUE(mixer_.reload(folder()));
  EXPECT_EQ(commands::state(mixer_, folder())->faders.mic.level, 20);
  EXPECT_EQ(calls_.stops, stops + 1) << "\"on\" false stops a full mix";
  ASSERT_FALSE(calls_.faders.empty());
  // The microphone is fader 1.
  EXPECT_EQ(calls_.faders.back()[1].level, 20);
  EXPECT_EQ(calls_.chat_outs.back(), "o");
  EXPECT_FALSE(mixer_.reload(Folder(std::unexpected(std::string("no home")))));
}

// The edit goes straight to the file, so the cache still says 30 while the disk says 77. Whoever
// uses edit_file has to call reload afterwards for the mixer to follow.
TEST_F(Service, AnotherWritersEditIsTakenOverByReload) {
  ASSERT_TRUE(set_level(mixer_, folder(), Channel::Mic, 30));
  mixer_.edit_file([&] {
    const settings::Settings read = on_disk();
    settings::Settings fixed = read;
    fixed.mic.level = 77;
    ASSERT_TRUE(settings::save(dir_.path(), fixed));
  });
  EXPECT_EQ(commands::state(mixer_, folder())->faders.mic.level, 30) << "the cache holds until the reload";
  ASSERT_TRUE(mixer_.reload(folder()));
  EXPECT_EQ(commands::state(mixer_, folder())->faders.mic.level, 77);
  EXPECT_EQ(calls_.faders.back()[1].level, 77);
}

// The mixer cannot be switched on here, so a saved "on" is turned off at start. The unknown key
// must survive that save.
TEST_F(Service, ASavedOnIsSwitchedOffAtStart) {
  put(R"({"on": true, "x": 1})");
  mixer_.start_saved(folder());
  // The start work has to be finished before the file is read back, or the old content could still
  // be there.
  mixer_.join_start();
  const settings::Settings saved = on_disk();
  EXPECT_FALSE(saved.on);
  EXPECT_TRUE(saved.other_keys.contains("x"));
}

TEST_F(Service, NoDataFolderFailsWithoutTakingTheLock) {
  const Folder missing = std::unexpected(std::string("no home"));
  mixer_.edit_file([&] {
    // The command runs on a thread of its own while edit_file holds the lock on this one. It must
    // answer at once, because a missing folder is checked before the lock is asked for.
    auto answer = std::async(std::launch::async, [&] { return commands::state(mixer_, missing); });
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "waited for the lock";
    const auto state = answer.get();
    EXPECT_EQ(error_of(state), "mixer_settings");
    EXPECT_EQ(state.error().message, "Could not save the mixer settings.");
  });
  EXPECT_TRUE(calls_.chat_outs.empty());
}

// Saving comes before the cache and the engine are updated, so a failure leaves all three at 30.
// The single fader record is from the first, successful command.
TEST_F(Service, AFailedSaveKeepsTheCacheAndSkipsTheEngine) {
  ASSERT_TRUE(set_level(mixer_, folder(), Channel::Mic, 30));
  calls_.fail_writes = true;
  EXPECT_EQ(error_of(set_level(mixer_, folder(), Channel::Mic, 40)), "mixer_settings");
  EXPECT_EQ(calls_.faders.size(), 1u);
  calls_.fail_writes = false;
  EXPECT_EQ(commands::state(mixer_, folder())->faders.mic.level, 30);
  EXPECT_EQ(on_disk().mic.level, 30);
}

// Each command loads, changes and saves the whole settings. If two of them interleaved, the later
// save would put back the old value of the other's field.
TEST_F(Service, TwoCommandsAtOnceLoseNeitherChange) {
  for (int round = 0; round < 20; ++round) {
    const auto level = static_cast<std::uint8_t>(round);
    // The level is the round number and the mute flips each time, so both threads have a real
    // change in each round and a lost one cannot hide behind an equal older value.
    std::thread other([&] { EXPECT_TRUE(set_muted(mixer_, folder(), Channel::Chat, round % 2 == 0)); });
    EXPECT_TRUE(set_level(mixer_, folder(), Channel::Effects, level));
    other.join();
    const settings::Settings saved = on_disk();
    EXPECT_EQ(saved.effects.level, level);
    EXPECT_EQ(saved.chat.muted, round % 2 == 0);
  }
}

}  // namespace
}  // namespace mixer::commands
