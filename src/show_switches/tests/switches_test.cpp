/*
 * Checks how switch values are loaded from a file and how one switch is set by name. Loading runs
 * over a table of file contents and compares the values that result. Setting works on fresh flags,
 * a fake show that records what it was asked, and a file path in a temporary folder, so each test
 * can look at the answer, the flags, the file and the show after one change.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/files.hpp"
#include "json/write_record.hpp"
#include "show_switches/show_switches.hpp"
#include "test_support/temp_dir.hpp"

namespace show_switches {
namespace {

namespace fs = std::filesystem;

struct LoadCase {
  const char* name;
  std::optional<std::string> file;  // none: no file
  // Expected after the load, in the order alerts, videos, powers, director. Empty braces mean the
  // defaults, which have all four on.
  Switches values;
};

class Loading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Loading, ReadsTheFileOnce) {
  test_support::TempDir dir;
  const fs::path file = dir.path() / "switches.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load reads the file.
  if (GetParam().file) std::ofstream(file) << *GetParam().file;
  Flags flags;
  flags.load_once([&] { return std::optional(file); });
  EXPECT_EQ(flags.values(), GetParam().values);
  // A later change of the file is not read again.
  std::ofstream(file) << R"({"alerts":false,"videos":false,"powers":false,"director":false})";
  flags.load_once([&] { return std::optional(file); });
  EXPECT_EQ(flags.values(), GetParam().values);
}

// One value of the wrong type discards the whole file: "not_a_boolean" also turns alerts off, yet
// the defaults are expected. An unknown key, in contrast, does no harm to the others.
INSTANTIATE_TEST_SUITE_P(
    Switches, Loading,
    ::testing::Values(LoadCase{"no_file", std::nullopt, {}},
                      LoadCase{"powers_off", R"({"powers":false})", {true, true, false, true}},
                      LoadCase{"all_off_extra_key",
                               R"({"alerts":false,"videos":false,"powers":false,"director":false,"x":1})",
                               {false, false, false, false}},
                      LoadCase{"not_a_boolean", R"({"powers":"no","alerts":false})", {}},
                      LoadCase{"not_json", "{", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The show as a test sees it: what it was asked.
struct FakeShow {
  bool practice = false;
  bool director = true;
  int syncs = 0;
  // The callbacks keep `this`, so the fake must stay in place for as long as the Show made from it
  // is used.
  Show show() {
    return {.director_running = [this] { return director; },
            .practice =
                [this](std::optional<bool> on) {
                  // Without a value the call is a plain question; with one it stores first and
                  // then answers the new value.
                  if (on) practice = *on;
                  return practice;
                },
            .sync =
                [this] {
                  ++syncs;
                  // Lets a test tell whether the state was read before or after the sync.
                  director = false;
                }};
  }
};

class Setting : public ::testing::Test {
 protected:
  std::expected<SwitchState, std::string> set(std::string_view name, bool on) {
    return show_switches::set(flags, fake.show(), file, name, on);
  }
  // Gives "none" when the file cannot be read, which tests use as proof that nothing was written.
  std::string text() const { return base::read_file(file).value_or("none"); }

  test_support::TempDir dir;
  // The folder "show" does not exist at the start, so a successful save has to create it. `dir`
  // must be declared first, as this initializer uses it.
  fs::path file = dir.path() / "show" / "switches.json";
  Flags flags;
  FakeShow fake;
};

TEST_F(Setting, SavesAllFourThenStoresThem) {
  const auto state = set("videos", false);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(json::write(*state), R"({"alerts":true,"videos":false,"powers":true,"director":true,)"
                                 R"("director_ready":true,"director_running":true,"practice":false})");
  EXPECT_EQ(text(), R"({"alerts":true,"videos":false,"powers":true,"director":true})");
  EXPECT_FALSE(flags.on(Switch::Videos));
  // A switch other than the director leaves the show alone.
  EXPECT_EQ(fake.syncs, 0);
}

TEST_F(Setting, UnknownNamesChangeNothing) {
  // Names match by exact case: "Alerts" is refused although "alerts" is a switch.
  EXPECT_EQ(set("Alerts", false), std::unexpected(std::string("no switch Alerts")));
  EXPECT_EQ(text(), "none");
  EXPECT_TRUE(flags.on(Switch::Alerts));
}

TEST_F(Setting, ASaveFailureLeavesEverySwitch) {
  fs::create_directories(file.parent_path());
  fs::create_directory(file);  // a folder where the file should be
  const auto state = set("powers", false);
  ASSERT_FALSE(state);
  EXPECT_TRUE(state.error().starts_with("not saved: ")) << state.error();
  // The flags still hold the defaults, so a new value is stored only once the save has succeeded.
  EXPECT_EQ(flags.values(), Switches{});
}

TEST_F(Setting, PracticeIsNeverSaved) {
  const auto state = set("practice", true);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->practice);
  // A save would have created this folder, so its absence shows that no write took place.
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(Setting, TheDirectorSwitchSyncsTheShow) {
  const auto state = set("director", false);
  ASSERT_TRUE(state);
  EXPECT_EQ(fake.syncs, 1);
  EXPECT_FALSE(state->director);
  // The fake's director stops during the sync, so false here means the state was read after it.
  EXPECT_FALSE(state->director_running);
}

TEST_F(Setting, WithoutAFileTheChangeHoldsForTheRun) {
  // No path means there is nothing to save to, which counts as success and not as a failed save.
  const auto state = show_switches::set(flags, fake.show(), std::nullopt, "alerts", false);
  ASSERT_TRUE(state);
  EXPECT_FALSE(flags.on(Switch::Alerts));
}

}  // namespace
}  // namespace show_switches
