// The executor over a fake host and a temporary application data folder: the
// number order, the argument records, the sixteen keys with their backups and
// undo list, and the read operations' answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.hpp"
#include "help_fix/testing/fake_host.hpp"
#include "help_fix/data.hpp"
#include "help_fix/executor.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "json_text.hpp"
#include "mixer/settings.hpp"
#include "test_support/temp_dir.hpp"

namespace help_fix {
namespace {

namespace fs = std::filesystem;

using help_fix::testing::doc;
using help_fix::testing::FakeHost;
using help_fix::testing::text;

// Calling error() on a result that succeeded is undefined, so success becomes an empty text that
// no error code equals.
std::string failure(const Result& result) { return result ? "" : result.error(); }

// Each test gets its own folder, host and executor. The helpers build the argument JSON as text
// and number the operations, so that a test can state a whole exchange as plain strings.
class ExecutorTest : public ::testing::Test {
 protected:
  ExecutorTest() {
    auto fake = std::make_unique<FakeHost>();
    // The executor takes ownership of the fake below, so the plain pointer is taken first. It
    // stays valid as long as the executor lives.
    host = fake.get();
    host->folder = dir.path();
    executor = std::make_unique<Executor>(std::move(fake));
  }

  // Runs `op` with the next number; the error code or the value's text and the note.
  std::string run(std::string_view op, std::string_view args = "null") {
    // The number rises before the call, so afterwards n is the number this operation ran under,
    // and undo(n) names the latest change. An undo runs through here as well and uses up a number
    // of its own; a test that needs an older number has to save it first.
    const Result result = executor->execute(++n, op, doc(args));
    if (!result) return result.error();
    return text(result->value) + (result->note ? " note=" + *result->note : "");
  }
  // The value is pasted in as raw JSON, so a text needs its own quotes: "50" without them is the
  // number.
  std::string set(std::string_view file, std::string_view key, std::string_view value) {
    return run("app.settings.set",
               R"({"file":")" + std::string(file) + R"(","key":")" + std::string(key) + R"(","value":)" +
                   std::string(value) + "}");
  }
  std::string undo(std::uint64_t which) { return run("undo", R"({"n":)" + std::to_string(which) + "}"); }

  // Replaces the whole file behind the executor's back, with no backup and no undo entry, as
  // another program would.
  void write(std::string_view name, std::string_view content) { std::ofstream(dir.path() / name) << content; }
  // The fallback text cannot be mistaken for an empty file.
  std::string file(std::string_view name) { return base::read_file(dir.path() / name).value_or("<none>"); }
  // The folder only appears with the first backup, so a missing one counts as none.
  std::size_t backups() {
    const fs::path folder = dir.path() / "help-fix-backups";
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  // Declared first and so destroyed last: the folder outlives the executor that works in it.
  test_support::TempDir dir;
  FakeHost* host = nullptr;
  std::unique_ptr<Executor> executor;
  std::uint64_t n = 0;
};

TEST_F(ExecutorTest, NumbersMustRiseAndOnlyKnownOperationsCount) {
  struct Step {
    std::uint64_t n;
    const char* op;
    const char* args;
    const char* error;  // nullptr: succeeds
    std::optional<std::uint64_t> last_n;
  };
  // The number is checked before the arguments, and bad arguments still use it up: 9 fails with
  // bad_args and is stale right after. An unknown operation does not count. After the refused 20
  // the last number is still 9, which is why 10 is accepted.
  const Step steps[] = {
      {5, "camera.list", "null", nullptr, 5},
      {5, "camera.list", "null", "stale_n", 5},
      {7, "camera.list", "{}", nullptr, 7},
      {6, "camera.list", "[]", "stale_n", 7},
      {9, "app.settings.get", R"({"file": "mixer", "x": 1})", "bad_args", 9},
      {9, "app.settings.get", R"({"file": "mixer"})", "stale_n", 9},
      {20, "app.reboot", "null", "unknown_op", 9},
      {10, "app.info", R"({"x": 1})", "bad_args", 10},
  };
  for (const Step& step : steps) {
    const Result result = executor->execute(step.n, step.op, doc(step.args));
    if (step.error) EXPECT_EQ(failure(result), step.error) << step.n << " " << step.op;
    else EXPECT_TRUE(result) << step.n << " " << step.op << " " << result.error();
    EXPECT_EQ(executor->last_n(), step.last_n) << step.n << " " << step.op;
  }
}

TEST_F(ExecutorTest, ArgumentsAreReadAsTheirRecords) {
  struct Case {
    const char* op;
    const char* args;
    const char* answer;  // the error code, or "ok"
  };
  // A record may come as an object or as an array in field order, and null, {} and [] all stand
  // for no arguments. A choice is its name, or an object with that name and null. An optional
  // field may be null or left out, but an unknown field is refused. Codes such as "unsupported",
  // "unavailable" and "nothing_to_undo" mean that the arguments were read and the operation itself
  // gave the answer.
  const Case cases[] = {
      {"app.info", "null", "ok"},
      {"app.info", "{}", "ok"},
      {"app.info", "[]", "ok"},
      {"app.info", R"({"x": 1})", "bad_args"},
      {"app.info", "[1]", "bad_args"},
      {"app.settings.get", R"({"file": "mixer", "x": 1})", "bad_args"},
      {"app.settings.get", R"(["setup"])", "ok"},
      {"app.settings.get", R"({"file": {"deck": null}})", "ok"},
      {"app.settings.get", R"({"file": "Mixer"})", "bad_args"},
      {"app.settings.get", "{}", "bad_args"},
      {"app.settings.set", R"(["mixer", "music.level", 40])", "ok"},
      {"app.settings.set", R"({"file": "mixer", "key": "music.level"})", "bad_args"},
      {"app.log", R"({"lines": null, "match": null})", "unavailable"},
      {"app.log", R"({"lines": -1})", "bad_args"},
      {"undo", R"({"n": 1})", "nothing_to_undo"},
      {"undo", R"({"n": "1"})", "bad_args"},
      {"tls.camera.set", "null", "unsupported"},
      {"tls.camera.set", R"({"id": "x"})", "bad_args"},
      {"camera.consent.set", R"({"what": {"microphone": null}})", "unsupported"},
      {"camera.consent.set", R"({"what": "screen"})", "bad_args"},
      {"audio.default.set", R"(["mic", "communications"])", "unsupported"},
      {"audio.default.set", R"({"id": "mic", "role": "other"})", "bad_args"},
      {"audio.volume.set", R"({"id": "mic", "level": 1, "mute": null})", "unsupported"},
      {"audio.volume.set", R"({"id": "mic", "level": 0.5, "mute": "yes"})", "bad_args"},
  };
  for (const Case& c : cases) {
    const Result result = executor->execute(++n, c.op, doc(c.args));
    EXPECT_EQ(result ? "ok" : result.error(), c.answer) << c.op << " " << c.args;
  }
}

TEST_F(ExecutorTest, AValueEqualToTheStoredOneWritesNothing) {
  write("mixer.json", R"({"music": {"level": 50}})");
  // The time shows that the file was not even rewritten with the same content. The text check
  // below adds that its spacing was kept, which a rewrite would change.
  const auto stamp = fs::last_write_time(dir.path() / "mixer.json");
  EXPECT_EQ(set("mixer", "music.level", "50"),
            R"({"file":"mixer","key":"music.level","value":50,"before":50,"changed":false,"takesEffect":"after Zovuzo restarts"})");
  // No undo entry either: undoing a change that changed nothing could overwrite a later one.
  EXPECT_TRUE(executor->undo_list().empty());
  EXPECT_EQ(backups(), 0u);
  EXPECT_EQ(file("mixer.json"), R"({"music": {"level": 50}})");
  EXPECT_EQ(fs::last_write_time(dir.path() / "mixer.json"), stamp);
}

TEST_F(ExecutorTest, ValuesMustBeOfTheKeysKind) {
  write("mixer.json", R"({"music": {"level": 50}})");
  write("setup.json", R"({"mode": "camera"})");
  struct Case {
    const char* file;
    const char* key;
    const char* value;
    bool accepted;
  };
  // A level is a whole number from 0 to 100, so 50.0 is refused although it equals 50. The largest
  // unsigned 64-bit number is there because it would turn into -1 in a signed one and must be
  // caught before that. Names are matched with their case, a key belongs to one file only, and
  // "deck" has no key that can be set.
  const Case cases[] = {
      {"mixer", "music.level", "50.0", false},   {"mixer", "music.level", "101", false},
      {"mixer", "music.level", "-1", false},     {"mixer", "music.level", R"("50")", false},
      {"mixer", "music.level", "18446744073709551615", false},
      {"mixer", "music.level", "100", true},     {"mixer", "music.level", "0", true},
      {"setup", "mode", "true", false},          {"setup", "mode", R"("Camera")", false},
      {"setup", "mode", R"("layer")", true},     {"mixer", "on", "1", false},
      {"mixer", "mode", R"("layer")", false},    {"setup", "Mode", R"("layer")", false},
      {"deck", "on", "true", false},             {"mixer", "ducking.voiceMusic", "true", true},
  };
  for (const Case& c : cases) {
    const std::string answer = set(c.file, c.key, c.value);
    // Only bad_args counts as a refusal, so a value that equals the stored one would pass as
    // accepted.
    EXPECT_EQ(answer != "bad_args", c.accepted) << c.file << " " << c.key << " " << c.value << ": " << answer;
  }
  // The one accepted value is in the file, so none of the refused ones was written.
  EXPECT_EQ(file("setup.json"), "{\n  \"mode\": \"layer\"\n}");
}

// "blur" does not exist before, so the change makes two things, the object and the key, and the
// undo has to take away both. The backup count goes from one to two because an undo also saves the
// file before it writes.
TEST_F(ExecutorTest, AKeyMadeOnTheWayIsRemovedWithItsObjectByItsUndo) {
  write("setup.json", R"({"mode": "camera", "output": true})");
  EXPECT_EQ(set("setup", "blur.on", "true"),
            R"({"file":"setup","key":"blur.on","value":true,"before":null,"changed":true,"takesEffect":"after Zovuzo restarts"} note=hiding what TikTok bans)");
  EXPECT_EQ(file("setup.json"), "{\n  \"mode\": \"camera\",\n  \"output\": true,\n  \"blur\": {\n    \"on\": true\n  }\n}");
  EXPECT_EQ(backups(), 1u);
  EXPECT_EQ(undo(n), R"({"undone":)" + std::to_string(n) + "} note=hiding what TikTok bans, back to how it was");
  EXPECT_EQ(file("setup.json"), "{\n  \"mode\": \"camera\",\n  \"output\": true\n}");
  EXPECT_EQ(backups(), 2u);
  EXPECT_TRUE(executor->undo_list().empty());
}

// An object the change made goes with its undo; one that was there stays. One
// the change made that gained other settings meanwhile stays too, and the key
// then takes what the mixer read while it was missing: the mixer reads a
// "music" object without "level" as full volume, a missing one as 60.
TEST_F(ExecutorTest, UndoLeavesTheFileReadingAsItDidBeforeTheChange) {
  struct Case {
    const char* key;
    const char* value;
    const char* before;
    const char* meanwhile;  // written between the change and its undo; nullptr: none
    const char* after_undo;
  };
  // In the first three rows nothing else touches the file, so the key goes, and "music" goes only
  // where the change had made it. In the next three the object made by the change has gained a
  // setting and must stay; the key then gets 60, 80 or true instead of being removed. In the last
  // row "music" was there before the change without a level, so removing the level alone restores
  // the old reading.
  const Case cases[] = {
      {"music.level", "40", R"({"on": true})", nullptr, "{\n  \"on\": true\n}"},
      {"music.level", "40", R"({"music": {}})", nullptr, "{\n  \"music\": {}\n}"},
      {"music.level", "40", R"({"music": {"muted": true}})", nullptr, "{\n  \"music\": {\n    \"muted\": true\n  }\n}"},
      {"music.level", "40", R"({"on": true})", R"({"on": true, "music": {"level": 40, "muted": true}})",
       "{\n  \"on\": true,\n  \"music\": {\n    \"level\": 60,\n    \"muted\": true\n  }\n}"},
      {"effects.level", "40", R"({})", R"({"effects": {"muted": false, "level": 40}})",
       "{\n  \"effects\": {\n    \"muted\": false,\n    \"level\": 80\n  }\n}"},
      {"ducking.voiceMusic", "false", R"({})", R"({"ducking": {"voiceMusic": false, "effectsMusic": false}})",
       "{\n  \"ducking\": {\n    \"voiceMusic\": true,\n    \"effectsMusic\": false\n  }\n}"},
      {"music.level", "40", R"({"music": {"muted": true}})", R"({"music": {"level": 40, "muted": true}})",
       "{\n  \"music\": {\n    \"muted\": true\n  }\n}"},
  };
  for (const Case& c : cases) {
    write("mixer.json", c.before);
    // Without a real change there would be no undo entry, and the undo below would test nothing.
    ASSERT_NE(set("mixer", c.key, c.value).find(R"("changed":true)"), std::string::npos) << c.before;
    if (c.meanwhile) write("mixer.json", c.meanwhile);
    // Ten characters reach up to the colon and leave out the number, which differs from row to
    // row.
    EXPECT_EQ(undo(n).substr(0, 10), R"({"undone":)") << c.before;
    EXPECT_EQ(file("mixer.json"), c.after_undo) << c.key << " " << c.before;
  }
}

// The streamer's music is at the mixer's 60 with no level in the file; support
// turns it to 40, the mixer then saves its whole record (the streamer moved
// another fader), and the undo gives the streamer their 60 back.
TEST_F(ExecutorTest, TheUndoOfALevelTheFileDidNotHoldGivesTheStreamerTheirLevelBack) {
  // The same case as the rows with a "meanwhile" above, but with the mixer's own load and save, so
  // it also fails if the mixer's defaults and those used by the undo drift apart.
  write("mixer.json", R"({"on": false})");
  ASSERT_EQ(mixer::settings::load(dir.path()).music.level, 60);
  // A before of null tells that the file held no level, not that the level was zero.
  ASSERT_NE(set("mixer", "music.level", "40").find(R"("before":null)"), std::string::npos);
  mixer::settings::Settings saved = mixer::settings::load(dir.path());
  ASSERT_EQ(saved.music.level, 40);
  saved.mic.level = 70;
  // Saving puts other settings beside the level, so the undo can no longer simply drop the "music"
  // object.
  ASSERT_TRUE(mixer::settings::save(dir.path(), saved));
  EXPECT_EQ(undo(n).substr(0, 10), R"({"undone":)");
  const mixer::settings::Settings undone = mixer::settings::load(dir.path());
  EXPECT_EQ(undone.music.level, 60);
  // The undo touches its own key only, and the fader moved in between keeps its new place.
  EXPECT_EQ(undone.mic.level, 70);
}

// There is no old content to save, so the change makes no backup. The undo does find a file and
// backs it up, then leaves an empty object in place of deleting it.
TEST_F(ExecutorTest, AMissingFileIsCreatedWithoutABackupAndItsUndoLeavesTheFile) {
  EXPECT_EQ(set("mixer", "music.level", "40"),
            R"({"file":"mixer","key":"music.level","value":40,"before":null,"changed":true,"takesEffect":"after Zovuzo restarts"} note=your music volume in Zovuzo)");
  EXPECT_EQ(file("mixer.json"), "{\n  \"music\": {\n    \"level\": 40\n  }\n}");
  EXPECT_EQ(backups(), 0u);
  // Readable and writable by the owner alone, like the backups.
  EXPECT_EQ(fs::status(dir.path() / "mixer.json").permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(undo(n).substr(0, 11), R"({"undone":1)");
  EXPECT_EQ(file("mixer.json"), "{}");
  EXPECT_EQ(backups(), 1u);
}

TEST_F(ExecutorTest, FilesThatCannotBeChangedAreLeftAsTheyAre) {
  write("mixer.json", "{not json");
  EXPECT_EQ(set("mixer", "music.level", "40"), "bad_file");
  EXPECT_EQ(file("mixer.json"), "{not json");
  // This file parses, but "blur" is a number and cannot hold "on". Replacing it would lose a
  // value, so the change is refused.
  write("setup.json", R"({"blur": 1})");
  EXPECT_EQ(set("setup", "blur.on", "true"), "bad_file");
  EXPECT_EQ(file("setup.json"), R"({"blur": 1})");
  write("setup.json", R"({"output": false})");
  fs::remove_all(dir.path() / "help-fix-backups");  // the failed "blur.on" above had made its backup
  // A plain file in the way makes the backup fail. The backup comes before the write, so the
  // settings file must still have its old content.
  std::ofstream(dir.path() / "help-fix-backups") << "a file where the folder belongs";
  EXPECT_EQ(set("setup", "output", "true"), "write_failed");
  EXPECT_EQ(file("setup.json"), R"({"output": false})");
  EXPECT_TRUE(executor->undo_list().empty());
  // Without a data folder neither writing nor reading has a place to go, and both give the same
  // code.
  host->folder_known = false;
  EXPECT_EQ(set("setup", "output", "true"), "unavailable");
  EXPECT_EQ(run("app.settings.get", R"({"file": "setup"})"), "unavailable");
}

// The answer has a shape for each state: a missing file has only exists false, one that does not
// parse adds readable false, and a good one carries its values, scrubbed. The writable keys are
// listed in every case, even before the file exists.
TEST_F(ExecutorTest, SettingsGetNamesTheWritableKeysAndReportsWhatItFinds) {
  EXPECT_EQ(run("app.settings.get", R"({"file": "deck"})"), R"({"file":"deck","writable":[],"exists":false})");
  EXPECT_EQ(run("app.settings.get", R"({"file": "setup"})"),
            R"({"file":"setup","writable":["output","mode","later","blur.on"],"exists":false})");
  write("battles-deck.json", "[1,");
  EXPECT_EQ(run("app.settings.get", R"({"file": "deck"})"),
            R"({"file":"deck","writable":[],"exists":true,"readable":false})");
  write("battles-deck.json", R"({"host": "me@example.com", "teams": [1]})");
  EXPECT_EQ(run("app.settings.get", R"({"file": "deck"})"),
            R"({"file":"deck","writable":[],"exists":true,"values":{"host":"<email>","teams":[1]}})");
  const auto mixer = run("app.settings.get", R"({"file": "mixer"})");
  // Found at position 0 means that the answer starts with this text.
  EXPECT_EQ(mixer.find(R"({"file":"mixer","writable":["on","music.level",)"), 0u);
  EXPECT_NE(mixer.find(R"("ducking.effectsMusic"],"exists":false)"), std::string::npos);

  json::Array teams;
  // Scrubbed, each entry is still 10 bytes with its quotes and comma, about 20,000 together, so
  // the answer has to be cut even after scrubbing has shortened it.
  for (int i = 0; i < 2000; ++i) teams.emplace_back("fan" + std::to_string(i) + "@example.com");
  json::Object big;
  big.set("teams", std::move(teams));
  write("battles-deck.json", json::to_text(json::Value(std::move(big))));
  const Result fitted = executor->execute(++n, "app.settings.get", doc(R"({"file": "deck"})"));
  ASSERT_TRUE(fitted);
  EXPECT_LE(data::size(fitted->value), data::kAnswerBytes);
  EXPECT_EQ(text(*json::find(fitted->value, {"truncated"})), "true");
  EXPECT_EQ(text(json::find(fitted->value, {"values", "teams"})->if_array()->front()), R"("<email>")");
}

TEST_F(ExecutorTest, TheNewestHundredChangesCanBeUndone) {
  // The values take turns between 70 and 30, so each call differs from the stored level and is
  // recorded. The changes get the numbers 1 to 101, and the last one pushes number 1 off the list.
  for (int i = 0; i < 101; ++i) ASSERT_NE(set("mixer", "mic.level", std::to_string(i % 2 ? 30 : 70)), "");
  EXPECT_EQ(executor->undo_list().size(), 100u);
  EXPECT_EQ(undo(1), "nothing_to_undo");
  EXPECT_EQ(undo(2).substr(0, 11), R"({"undone":2)");
  // An undo that succeeded removes its entry, so it cannot run twice.
  EXPECT_EQ(undo(2), "nothing_to_undo");
  EXPECT_EQ(undo(101).substr(0, 13), R"({"undone":101)");
  EXPECT_EQ(executor->undo_list().size(), 98u);
  // The first change made the file and had nothing to back up. The other 100 and the two undos
  // make 102 backups, of which the newest 100 are kept.
  EXPECT_EQ(backups(), 100u);
}

// An undo writes back what its own change found, whatever the file holds by then. The changes
// found 10 and 20, so undoing the newer one last ends at 20 and not at the original 10.
TEST_F(ExecutorTest, TwoChangesOfOneKeyUndoneInEitherOrder) {
  const auto level = [&] { return text(*json::find(doc(file("mixer.json")), {"music", "level"})); };
  for (const bool newest_first : {true, false}) {
    write("mixer.json", R"({"music": {"level": 10}})");
    set("mixer", "music.level", "20");
    // Saved now, because each undo raises n as well.
    const std::uint64_t first = n;
    set("mixer", "music.level", "30");
    const std::uint64_t second = n;
    if (newest_first) {
      undo(second);
      EXPECT_EQ(level(), "20");
      undo(first);
      EXPECT_EQ(level(), "10");
    } else {
      undo(first);
      EXPECT_EQ(level(), "10");
      undo(second);
      EXPECT_EQ(level(), "20");
    }
    EXPECT_TRUE(executor->undo_list().empty());
  }
}

TEST_F(ExecutorTest, HostSettersAreCheckedFirstAndTheirChangesCannotBeUndoneHere) {
  const std::string long_id(513, 'a');
  struct Case {
    std::string args;
    const char* answer;
  };
  const Case cases[] = {
      {R"({"id": "mic", "level": 1.5})", "bad_args"},
      {R"({"id": "mic", "level": -0.1})", "bad_args"},
      {R"({"id": "mic", "level": 0})", "unsupported"},
      {R"({"id": "mic", "level": 1})", "unsupported"},
      {R"({"id": ")" + long_id + R"(", "level": 1})", "bad_args"},
      {R"({"id": ")" + long_id.substr(1) + R"(", "level": 1})", "unsupported"},
      {R"({"id": "a\tb", "level": 1})", "bad_args"},
      {R"({"id": "a\u0085b", "level": 1})", "bad_args"},
      {R"({"id": "", "level": 1})", "bad_args"},
  };
  for (const Case& c : cases) EXPECT_EQ(run("audio.volume.set", c.args), c.answer) << c.args;
  // Exactly the three rows that answer "unsupported" got as far as the host; the others were
  // stopped before it.
  EXPECT_EQ(host->setter_calls, 3);
  EXPECT_TRUE(executor->undo_list().empty());

  // A setter's answer has three forms: an error, an empty optional for a device that was already
  // set that way, and the old value after a real change. Only the last one adds a note and an undo
  // entry.
  host->setter = std::nullopt;
  EXPECT_EQ(run("tls.mic.set", R"({"id": "mic"})"), R"({"done":true,"changed":false})");
  host->setter = json::Value("the old mic");
  EXPECT_EQ(run("tls.mic.set", R"({"id": "mic"})"), R"({"done":true,"changed":true} note=the microphone LIVE Zovuzo uses)");
  EXPECT_EQ(run("camera.consent.set", R"({"what": "camera"})"),
            R"({"done":true,"changed":true} note=camera access for apps on your PC)");
  // The entry for the second microphone change exists, but the executor cannot reverse it. The
  // refusal also leaves it on the list, so both entries are still there.
  EXPECT_EQ(undo(n - 1), "unsupported");
  EXPECT_EQ(executor->undo_list().size(), 2u);
}

TEST_F(ExecutorTest, TheLogGivesItsNewestLinesScrubbedAndWithinTheLimit) {
  host->log = dir.path() / "studio.log";
  std::string log;
  // The line ends are CR LF, and the CR must not show up in the answer. Every fiftieth line holds
  // an address, which makes eight of them.
  for (int i = 1; i <= 400; ++i) log += "line " + std::to_string(i) + (i % 50 ? " ok" : " mail me@example.com") + "\r\n";
  // The last line has no line feed and ends in a byte that is not valid UTF-8. It must still be
  // listed, with the replacement character for that byte.
  write("studio.log", log + "no line feed \xFF");
  struct Case {
    const char* args;
    const char* error;
    std::size_t count;
    const char* last;
  };
  const Case cases[] = {
      {"null", nullptr, 100, "no line feed \xEF\xBF\xBD"},
      {R"({"lines": 2})", nullptr, 2, "no line feed \xEF\xBF\xBD"},
      {R"({"lines": 300, "match": "mail"})", nullptr, 8, "line 400 mail <email>"},
      {R"({"lines": 0})", "bad_args", 0, ""},
      {R"({"lines": 301})", "bad_args", 0, ""},
      {R"({"match": ""})", "bad_args", 0, ""},
  };
  for (const Case& c : cases) {
    const Result result = executor->execute(++n, "app.log", doc(c.args));
    if (c.error) {
      EXPECT_EQ(failure(result), c.error) << c.args;
      continue;
    }
    ASSERT_TRUE(result) << c.args << result.error();
    const json::Array& lines = *json::find(result->value, {"lines"})->if_array();
    EXPECT_EQ(lines.size(), c.count) << c.args;
    EXPECT_EQ(lines.back().if_string()->view(), c.last) << c.args;
    EXPECT_EQ(text(*json::find(result->value, {"truncated"})), "false");
  }
  EXPECT_EQ(run("app.log", R"({"match": ")" + std::string(200, 'x') + R"("})"), R"({"lines":[],"truncated":false})");
  EXPECT_EQ(run("app.log", R"({"match": ")" + std::string(201, 'x') + R"("})"), "bad_args");
  std::string umlauts;
  // The limit of 200 for the match is in characters, so 400 bytes of two-byte letters pass and one
  // more letter is too many.
  for (int i = 0; i < 200; ++i) umlauts += "\xC3\xA4";  // 200 characters, 400 bytes
  EXPECT_EQ(run("app.log", R"({"match": ")" + umlauts + R"("})"), R"({"lines":[],"truncated":false})");
  EXPECT_EQ(run("app.log", R"({"match": ")" + umlauts + R"(x"})"), "bad_args");

  std::string long_lines;
  // An entry takes up to 106 bytes with its quotes and comma, so 300 of them come to 31,690 and
  // cannot all be sent.
  for (int i = 0; i < 300; ++i) long_lines += std::to_string(i) + std::string(100, '.') + "\n";
  write("studio.log", long_lines);
  const Result cut = executor->execute(++n, "app.log", doc(R"({"lines": 300})"));
  ASSERT_TRUE(cut);
  EXPECT_LE(data::size(cut->value), data::kAnswerBytes);
  // At most one more line could have fitted, so no more were dropped than needed.
  EXPECT_GT(data::size(cut->value), data::kAnswerBytes - 110);
  EXPECT_EQ(text(*json::find(cut->value, {"truncated"})), "true");
  // The oldest lines are the ones dropped; the newest must stay, as they tell what happened last.
  EXPECT_EQ(json::find(cut->value, {"lines"})->if_array()->back().if_string()->view(), "299" + std::string(100, '.'));

  host->log.reset();
  EXPECT_EQ(run("app.log"), "unavailable");
}

TEST_F(ExecutorTest, DevicesAndCamerasAreListedScrubbed) {
  const std::string endpoint = "{0.0.1.00000000}.{3f2504e0-4f89-11d3-9a0c-0305e82c3301}";
  // The id is kept in full while the address in the name is replaced, since the id is needed to
  // name the device in a later request. The fields left unset show that an unknown volume is sent
  // as null and not as 0.
  host->devices.inputs = {{.id = endpoint, .name = "Mic of me@example.com", .default_console = true},
                          {.id = "alsa_input.usb", .name = "Yeti"}};
  EXPECT_EQ(run("audio.list"),
            R"({"inputs":[{"id":")" + endpoint +
                R"(","name":"Mic of <email>","defaultConsole":true,"defaultCommunications":false,"volume":null,"muted":null},)"
                R"({"id":"alsa_input.usb","name":"Yeti","defaultConsole":false,"defaultCommunications":false,"volume":null,"muted":null}],)"
                R"("outputs":[],"studioMic":null})");
  // studioMic comes from setup.json and not from the host. A mic of the wrong kind is passed on as
  // it stands, with a null name, while a file that does not parse counts as no choice at all.
  write("setup.json", R"({"mic": ")" + endpoint + R"(", "mic_name": "me@example.com"})");
  EXPECT_NE(run("audio.list").find(R"("studioMic":{"id":")" + endpoint + R"(","name":"<email>"})"), std::string::npos);
  write("setup.json", R"({"mic": 7})");
  EXPECT_NE(run("audio.list").find(R"("studioMic":{"id":7,"name":null})"), std::string::npos);
  write("setup.json", "[");
  EXPECT_NE(run("audio.list").find(R"("studioMic":null)"), std::string::npos);

  host->cameras = std::vector<std::string>{"Desk Cam", "Cam of me@example.com"};
  EXPECT_EQ(run("camera.list"),
            R"({"cameras":["Desk Cam","Cam of <email>"],"studioCamera":"installed_off",)"
            R"("consent":{"camera":"unsupported","microphone":"unsupported"}})");
  // A failed camera query replaces only its own member, so the rest of the answer still arrives.
  host->cameras = std::unexpected(std::string("no access"));
  EXPECT_EQ(run("camera.list").find(R"({"cameras":"unavailable","studioCamera")"), 0u);
}

TEST_F(ExecutorTest, FactsAreScrubbedAndFitted) {
  host->facts.version = "1.2.3";
  host->facts.page = "me@example.com";
  const std::string app = run("app.info");
  EXPECT_EQ(app.find(R"({"version":"1.2.3","build":"0.1.0 release","os":"","osVersion":"","arch":"")"), 0u);
  EXPECT_NE(app.find(R"("page":"<email>")"), std::string::npos);
  // Numbers the host does not know stay in the answer as null, so the set of members does not
  // change.
  EXPECT_NE(app.find(R"("uptimeSecs":null,"privateMb":null,"handles":null,"flags":{}})"), std::string::npos);

  host->live.version = "1.41.2";
  json::Object items;
  // The names differ so that the cameras are not merged into one. Each takes about 29 bytes in the
  // view, near 28,900 together, which is well past the limit.
  for (int i = 0; i < 1000; ++i) items.set("item" + std::to_string(i), doc(R"({"type": "camera", "name": "Cam )" + std::to_string(i) + R"("})"));
  json::Object scene;
  scene.set("data", std::move(items));
  json::Object scenes;
  scenes.set("s1", std::move(scene));
  json::Object state;
  state.set("sceneSource", std::move(scenes));
  json::Object service;
  service.set("state", std::move(state));
  json::Object settings;
  settings.set("SourceService", std::move(service));
  host->live.settings = json::Value(std::move(settings));
  const Result live = executor->execute(++n, "tls.info", json::Value());
  ASSERT_TRUE(live);
  EXPECT_LE(data::size(live->value), data::kAnswerBytes);
  // Cutting takes entries from the long camera list, and the short facts beside it stay.
  EXPECT_EQ(text(*json::find(live->value, {"installed"})), "true");
  EXPECT_EQ(text(*json::find(live->value, {"truncated"})), "true");
  EXPECT_LT(json::find(live->value, {"cameras"})->if_array()->size(), 1000u);
}

}  // namespace
}  // namespace help_fix
