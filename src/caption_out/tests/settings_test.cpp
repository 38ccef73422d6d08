// The settings file and the two synchronous commands.
#include <sys/stat.h>

#include <fstream>

#include "base/files.hpp"
#include "host_fixture.hpp"
#include "test_support/log_lines.hpp"

namespace caption_out::testing {
namespace {

namespace fs = std::filesystem;

// Puts raw text in the settings file and reads it back, so tests can check the exact bytes around
// a command.
class SettingsTest : public HostTest {
 protected:
  // The folder is created first because a fresh test has none. The assertion leaves only this
  // helper, so a test goes on after a failure here.
  void write(std::string_view text) {
    fs::create_directories(file().parent_path());
    ASSERT_TRUE(base::write_file_atomic(file(), text));
  }
  // A missing file reads as "(none)", which equals none of the expected texts.
  std::string stored() const { return base::read_file(file()).value_or("(none)"); }
};

constexpr const char* kState = R"({"translate":true,"language":"en","on":false,"lastBox":null})";

TEST_F(SettingsTest, WithNoFileTheStateIsTheDefaults) {
  EXPECT_EQ(text_of(captions_settings(host())), kState);
  Host no_folder = host();
  // A host without a data folder must give the same state as one whose file is missing.
  no_folder.data_dir = [] { return std::optional<fs::path>(); };
  EXPECT_EQ(text_of(captions_settings(no_folder)), kState);
  EXPECT_TRUE(events->take().empty()) << "reading tells no one";
}

// Unknown members are skipped and an unlisted language alone becomes "en". Broken JSON, a wrong
// type, a repeated member or trailing text drops the whole file: with "translate":"no" the valid
// "de" is lost as well.
TEST_F(SettingsTest, FilesAreReadMemberByMember) {
  struct Case {
    const char* file;
    Settings settings;
  };
  const Case cases[] = {
      {R"({"translate":false})", {false, "en"}},
      {R"({"language":"EN"})", {true, "en"}},
      {R"({"language":"de","translate":false,"theme":[1,2]})", {false, "de"}},
      {" \n{\"language\":\"fr\"}\t\n", {true, "fr"}},
      {R"({"translate":false,"language":"pt"})", {false, "en"}},
      {"not json", {true, "en"}},
      {R"({"translate":"no","language":"de"})", {true, "en"}},
      {R"({"language":"de","language":"es"})", {true, "en"}},
      {R"({"language":"de"} x)", {true, "en"}},
      {R"(["de"])", {true, "en"}},
  };
  for (const Case& c : cases) {
    write(c.file);
    EXPECT_EQ(settings(host()), c.settings) << c.file;
  }
  // The last case's text is still in place, although it could not be read as settings.
  EXPECT_EQ(stored(), R"(["de"])") << "reading moves nothing";
}

// A missing argument keeps the stored value, so each call changes only what it names. The file and
// its folder are open to their owner alone.
TEST_F(SettingsTest, SetWritesExactlyTheTwoMembersPrivately) {
  auto state = captions_set(host(), std::nullopt, std::string("es"));
  ASSERT_TRUE(state) << state.error().code;
  EXPECT_EQ(text_of(*state), R"({"translate":true,"language":"es","on":false,"lastBox":null})");
  EXPECT_EQ(stored(), R"({"translate":true,"language":"es"})");
  EXPECT_EQ(events->take(), std::vector<std::string>{"captions://state " + text_of(*state)});
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  write(R"({"language":"de","extra":1})");
  ASSERT_TRUE(captions_set(host(), false, std::nullopt));
  // The unknown member is gone, since a save writes only the two known ones.
  EXPECT_EQ(stored(), R"({"translate":false,"language":"de"})");
  ASSERT_TRUE(captions_set(host(), std::nullopt, std::nullopt)) << "neither: the file is written again";
  EXPECT_EQ(stored(), R"({"translate":false,"language":"de"})");
  // Two successful calls since the events were last taken, one event each, even though the second
  // changed nothing.
  EXPECT_EQ(events->take().size(), 2u);
  ASSERT_TRUE(captions_set(host(), true, std::string("el")));
  EXPECT_EQ(stored(), R"({"translate":true,"language":"el"})");
  for (const auto& entry : fs::directory_iterator(file().parent_path()))
    EXPECT_EQ(entry.path().filename(), "captions.json") << "no temporary is left";
}

// A refused language refuses the whole call: the false passed with it is not stored either.
TEST_F(SettingsTest, ARefusedLanguageWritesNothingAndTellsNoOne) {
  write(R"({"translate":true,"language":"de"})");
  for (const char* code : {"pt", "EN", "eng", ""}) {
    const auto refused = captions_set(host(), false, std::string(code));
    ASSERT_FALSE(refused) << code;
    EXPECT_EQ(json::to_text(refused.error().to_value()),
              R"({"status":0,"code":"bad_language","message":"Pick one of the languages shown."})");
  }
  EXPECT_EQ(stored(), R"({"translate":true,"language":"de"})");
  EXPECT_TRUE(events->take().empty());
}

TEST_F(SettingsTest, WhatCannotBeWrittenIsNotSavedAndKeepsTheOldFile) {
  const std::string not_saved = R"({"status":0,"code":"not_saved","message":"That did not save. Try again."})";
  if (::geteuid() != 0) {  // the folder's mode does not stop the superuser
    write(R"({"translate":true,"language":"de"})");
    // Without write permission no file can be created in the folder, while the old one stays
    // readable.
    fs::permissions(file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto failed = captions_set(host(), false, std::nullopt);
    // Restored before any assertion can leave the test, so the folder is never left locked.
    fs::permissions(file().parent_path(), fs::perms::owner_all);
    ASSERT_FALSE(failed);
    EXPECT_EQ(json::to_text(failed.error().to_value()), not_saved);
    EXPECT_EQ(stored(), R"({"translate":true,"language":"de"})");
  }
  // A folder in the file's place cannot be renamed over: nothing is left beside it.
  fs::remove_all(file().parent_path());
  // Makes captions.json itself a folder with something in it, so the save fails at its last step.
  fs::create_directories(file() / "kept");
  const auto failed = captions_set(host(), false, std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(json::to_text(failed.error().to_value()), not_saved);
  EXPECT_TRUE(fs::is_directory(file() / "kept"));
  // The one entry is that folder, so the failed save removed its temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(events->take().empty());

  Host no_folder = host();
  no_folder.data_dir = [] { return std::optional<fs::path>(); };
  EXPECT_EQ(captions_set(no_folder, true, std::nullopt).error().code, "not_saved");
  // A file where the folder should be.
  fs::remove_all(data);
  fs::create_directories(data);
  // With a plain file named show, the settings folder can't be created. The temporary stream
  // closes at the end of the statement, so the file exists before the next call.
  std::ofstream(data / "show") << "x";
  EXPECT_EQ(captions_set(host(), true, std::nullopt).error().code, "not_saved");
}

// Reading a broken file gives the defaults and leaves it alone; only a save moves it. The new file
// then starts from the defaults, and the old bytes survive under a name starting with
// captions.json.bad-.
TEST_F(SettingsTest, AFileThatDoesNotParseIsMovedAsideWhenSavedOver) {
  test_support::LogLines log;
  write("{\"translate\":");
  EXPECT_EQ(settings(host()), Settings{});
  EXPECT_EQ(log.take(), "") << "reading stays silent";
  ASSERT_TRUE(captions_set(host(), std::nullopt, std::string("it")));
  EXPECT_EQ(stored(), R"({"translate":true,"language":"it"})");
  const std::string lines = log.take();
  EXPECT_NE(lines.find("captions settings unreadable, moved aside to "), std::string::npos) << lines;
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(file().parent_path()))
    if (entry.path().filename().string().starts_with("captions.json.bad-")) {
      ++aside;
      EXPECT_EQ(base::read_file(entry.path()), "{\"translate\":");
    }
  // Exactly one copy is set aside by the one save.
  EXPECT_EQ(aside, 1);
}

// The match is exact, with no trimming, case folding or prefixes, and a listed code comes back
// unchanged.
TEST(Language, OnlyTheListedCodesExactly) {
  for (const char* code : {"en", "el", "es", "de", "fr", "it"}) EXPECT_EQ(language(code), code);
  for (const char* code : {"pt", "De", "EN", " en", "en ", "e", ""})
    EXPECT_EQ(language(code).error().code, "bad_language") << code;
}

}  // namespace
}  // namespace caption_out::testing
