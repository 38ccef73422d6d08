// The show's powers against fake power services: what each pick leads to,
// every failure's line, and the wait for a gift clip that is still coming.
#include <gtest/gtest.h>

#include <fstream>

#include "show_out/app_sinks.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace show_out {
namespace {

namespace fs = std::filesystem;

// Answers from its public fields, which a test may change between calls because AppPowers gets the
// same object through a shared pointer. Fetches are kept apart from calls, so the expected call
// lists need not mention them.
struct Services final : PowerServices {
  std::expected<void, std::string> run_on_main(std::function<void()> task) override {
    // A refused task is dropped without running, so nothing it would have done reaches calls.
    if (main_error) return std::unexpected(*main_error);
    // Since the task runs before this returns, a test can check its effects as soon as fire
    // returns.
    task();  // the test thread stands in for the main thread
    return {};
  }
  std::vector<powers::model::Power> power_list() override { return powers; }
  std::optional<fs::path> shipped_dir() override { return shipped; }
  std::optional<fs::path> clips_dir() override { return cache; }
  void fetch_missing(const std::vector<std::string>& ids, const fs::path& dir) override {
    fetched.emplace_back(ids, dir);
  }
  std::optional<std::string> play_shipped(const std::string& id, const fs::path& file) override {
    // Noted before the error is returned, so a failed play still counts as a call.
    calls.push_back("play_shipped " + id + " " + file.filename().string());
    return play_error;
  }
  std::optional<std::string> fire_from(const std::string& id) override {
    calls.push_back("fire_from " + id);
    return fire_error;
  }
  void stop() override { calls.push_back("stop"); }
  bool busy() override { return is_busy; }
  std::expected<void, std::string> wait_cached(const fs::path& dir, const std::string& clip_id,
                                               ClipWaits::Done done) override {
    // A refused wait leaves neither a call nor a stored callback.
    if (wait_error) return std::unexpected(*wait_error);
    calls.push_back("wait " + clip_id + " in " + dir.filename().string());
    // Kept instead of called: the test runs it later, with a path for a clip that came or with
    // none for a wait that ran out.
    waiting = std::move(done);
    return {};
  }

  std::vector<powers::model::Power> powers;
  std::optional<fs::path> shipped, cache;
  std::optional<std::string> main_error, play_error, fire_error, wait_error;
  bool is_busy = false;
  std::vector<std::pair<std::vector<std::string>, fs::path>> fetched;
  std::vector<std::string> calls;
  // The stored callback holds the services in turn, so the two keep each other alive until this is
  // cleared.
  ClipWaits::Done waiting;
};

powers::model::Power power(std::string id, std::string name) {
  powers::model::Power p;
  p.id = std::move(id);
  p.name = std::move(name);
  return p;
}

// Sets up one case of each source: a shipped file 5655, a cached file gift-42, and the listed
// power gift-9, which has a clip-like id but no file.
class AppPowersTest : public ::testing::Test {
 protected:
  AppPowersTest() {
    fs::create_directories(dir / "shipped");
    fs::create_directories(dir / "clips");
    std::ofstream(dir / "shipped" / "5655.mp4") << "rose";
    std::ofstream(dir / "clips" / "gift-42.mp4") << "comet";
    services->shipped = dir / "shipped";
    services->cache = dir / "clips";
    services->powers = {power("show_hype", "Hype"), power("p-7", "Thunder"), power("gift-9", "Listed clip power")};
  }

  // A pending wait holds the services.
  ~AppPowersTest() override { services->waiting = nullptr; }

  std::string fire(std::vector<std::string> ids) {
    test_support::capture_log();
    // This AppPowers is gone at the end of the statement, so a wait it started has to work without
    // it.
    AppPowers(services).fire(std::move(ids));
    return test_support::captured_log();
  }

  test_support::TempDir dir;
  std::shared_ptr<Services> services = std::make_shared<Services>();
};

TEST_F(AppPowersTest, EachPickLeadsToItsCall) {
  struct Case {
    std::vector<std::string> ids;
    bool with_cache;
    std::vector<std::string> calls;
  };
  // gift-9 is found in the power list before any file is looked for, so it fires and does not
  // wait. gift-77 has neither power nor file: with a cache folder it is waited for, without one
  // nothing is called or logged. In the Nothing case no candidate matches, so the last one,
  // show_spark, is fired as it stands.
  const Case cases[] = {
      {{"show_hype"}, true, {"fire_from show_hype"}},
      {{"Thunder", "show_power"}, true, {"fire_from p-7"}},
      {{"Rose Power", "show_power"}, true, {"play_shipped gift-5655 5655.mp4"}},
      {{"gift-42", "show_power"}, true, {"play_shipped gift-42 gift-42.mp4"}},
      {{"gift-9"}, true, {"fire_from gift-9"}},
      {{"gift-77"}, true, {"wait gift-77 in clips"}},
      {{"gift-77"}, false, {}},
      {{"Nothing", "show_spark"}, false, {"fire_from show_spark"}},
      {{}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls.empty() ? "nothing" : c.calls[0]);
    services->calls.clear();
    services->fetched.clear();
    services->cache = c.with_cache ? std::optional(dir / "clips") : std::nullopt;
    EXPECT_EQ(fire(c.ids), "");
    EXPECT_EQ(services->calls, c.calls);
    // The fetch is asked for once per fire, even with an empty list, but not without a cache
    // folder. ASSERT stops the test here, before fetched[0] could be read from an empty list.
    ASSERT_EQ(services->fetched.size(), c.with_cache ? 1u : 0u);
    if (c.with_cache) {
      EXPECT_EQ(services->fetched[0].first, c.ids);
    }
  }
}

TEST_F(AppPowersTest, FailuresAreOneLineEach) {
  // The errors stay set as the test goes on, so each fire uses ids that lead to the call whose
  // error was just added: a cached clip, a power, then a clip to wait for.
  services->play_error = "no_player";
  EXPECT_EQ(fire({"gift-42"}), "show: power gift-42 failed: no_player\n");
  services->fire_error = "unknown_power";
  EXPECT_EQ(fire({"show_battle_end"}), "show: power show_battle_end failed: unknown_power\n");
  services->wait_error = "the studio is stopping";
  EXPECT_EQ(fire({"gift-77"}), "show: gift clip not queued: the studio is stopping\n");

  services->main_error = "the event loop has ended";
  // fire_error is still set, yet only the queue's line is logged, because the task never ran.
  EXPECT_EQ(fire({"show_hype"}), "show: power not queued: the event loop has ended\n");
  test_support::capture_log();
  AppPowers(services).stop_all();
  EXPECT_EQ(test_support::captured_log(), "show: power stop not queued: the event loop has ended\n");
  services->main_error.reset();
  AppPowers(services).stop_all();
  EXPECT_EQ(services->calls.back(), "stop");
  services->is_busy = true;
  EXPECT_TRUE(AppPowers(services).busy());
}

TEST_F(AppPowersTest, AGiftClipIsPlayedOnceItArrives) {
  struct Case {
    std::optional<fs::path> arrived;
    std::optional<std::string> main_error, play_error;
    std::string line;
    bool played;
  };
  const Case cases[] = {
      {dir / "clips" / "gift-77.mp4", std::nullopt, std::nullopt, "", true},
      {std::nullopt, std::nullopt, std::nullopt, "show: gift clip gift-77 did not arrive in time\n", false},
      {dir / "clips" / "gift-77.mp4", "gone", std::nullopt, "show: gift clip not queued: gone\n", false},
      {dir / "clips" / "gift-77.mp4", std::nullopt, "busy", "show: gift clip gift-77 failed: busy\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    services->calls.clear();
    ASSERT_EQ(fire({"gift-77"}), "");
    ASSERT_TRUE(services->waiting);
    // Set only after fire has started the wait; a main_error set earlier would have made fire
    // itself log a failure.
    services->main_error = c.main_error;
    services->play_error = c.play_error;
    test_support::capture_log();
    // The exchange empties waiting before the callback runs, so the services no longer hold it and
    // it cannot be run twice.
    std::exchange(services->waiting, nullptr)(c.arrived);
    EXPECT_EQ(test_support::captured_log(), c.line);
    // If nothing was played, the last call is still the wait that fire recorded, so back() has an
    // element to read.
    EXPECT_EQ(services->calls.back() == "play_shipped gift-77 gift-77.mp4", c.played);
    services->main_error.reset();
    services->play_error.reset();
  }
}

}  // namespace
}  // namespace show_out
