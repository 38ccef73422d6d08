// The front end's gifts through the command router into a show on a held
// clock: the real show host and director, recording sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>

#include "command_table/table.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "router/router.hpp"
#include "shell/app.hpp"
#include "shell/command.hpp"
#include "show_input/show_event.hpp"
#include "show_out/show.hpp"
#include "show_out/testing/fake_sinks.hpp"
#include "show_switches/show_switches.hpp"
#include "showmode/showmode.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace show_input {
namespace {

using namespace std::chrono_literals;

// Builds a headless app on a temporary data folder, whose show runs on recording sinks and on a
// clock that moves only when the test steps it.
class ShowEventThroughTheRouter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the app is built, so that the data folder it works out lies in the temporary
    // directory.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    shell::Config config;
    config.identifier = "zz-show-event";
    auto built = shell::Builder().build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
    (void)show_switches::on(*app, show_switches::Switch::Director);
    // Starts from the standard launch and replaces just the sinks, the clock and the stinger
    // folders; the rest of the show is the real one.
    auto launch = show_out::Launch::standard();
    launch.make_sinks = [this](shell::App&) { return show_out::testing::fake_sinks(log); };
    launch.step_clock = [this] { return clock; };
    launch.stinger_folders = [](const std::filesystem::path&) { return std::vector<std::filesystem::path>{}; };
    (void)show_out::set_launch(*app, std::move(launch));
  }
  // The show is shut down first, while the app, log and clock it uses still exist. The runtime
  // stops before the app goes, because the host holds pointers into the app.
  void TearDown() override {
    show_out::shutdown(*app);
    show_out::allow(*app, false);
    runtime.stop();
    app.reset();
  }

  void start_show() {
    show_out::allow(*app, true);
    showmode::set_current(*showmode::current_of(*app), showmode::Mode::Solo);
    test_support::capture_log();
    // Starts the show only because all three conditions now hold: the permission, solo mode, and
    // the director switch turned on in SetUp.
    show_out::sync(*app);
    ASSERT_TRUE(show_out::running(*show_out::output_of(*app)));
  }

  // The command's JSON answer, or the failure's text.
  std::string show_event(const std::string& ev) {
    std::promise<shell::Reply> replied;
    auto reply = replied.get_future();
    auto answer = std::make_shared<shell::Answer>([&](shell::Reply r) { replied.set_value(std::move(r)); });
    // The event text goes in as raw JSON, not as a quoted string, so a test can also send null or
    // an object with repeated keys.
    router.route(host, shell::CommandMessage{"show_event", shell::JsonBody{R"({"ev":)" + ev + "}"}, "main", answer});
    // Real time, not show time: a lost reply ends as a failed comparison instead of a hanging
    // test.
    if (reply.wait_for(10s) != std::future_status::ready) return "(no reply)";
    const shell::Reply got = reply.get();
    if (const auto* failure = std::get_if<shell::Failure>(&got)) return "failure " + failure->json;
    return std::get<shell::JsonAnswer>(got).text;
  }

  // Steps the show until `done` holds; the show clock then, or none after 20 s of show time.
  template <typename Done>
  std::optional<std::chrono::nanoseconds> step_until(Done done) {
    // 1200 steps in 20 s of show time make one step about 16.667 ms, the step length used in the
    // card's timing check.
    for (int i = 0; i < 1200; ++i) {
      if (!clock->step()) return std::nullopt;
      // The show writes the log from its own thread, so `done` looks at it under the lock, taken
      // only after the step.
      std::lock_guard lock(log->mutex);
      if (done(*log)) return clock->now().time_since_epoch();
    }
    return std::nullopt;
  }

  test_support::TempDir dir;
  std::unique_ptr<shell::App> app;
  std::shared_ptr<show_out::testing::SinkLog> log = std::make_shared<show_out::testing::SinkLog>();
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>();
  router::Router router{command_table::command_table()};
  shell::Runtime runtime{2, 1};
  // The app does not exist yet when the members are made, so each test replaces this host before
  // it routes a command.
  router::Host host{nullptr, nullptr, runtime.executor()};
};

TEST_F(ShowEventThroughTheRouter, ABigGiftWithoutAClipFiresThePowerShowsItsCardAndTakesOver) {
  host = {app.get(), &app->state_registry(), runtime.executor()};
  EXPECT_EQ(show_event(R"({"kind":"join","user":"Ana"})"), "false");
  start_show();
  // The show must be waiting on the held clock before the gift is sent, so that the steps after it
  // start from a known point.
  ASSERT_TRUE(clock->wait_sleeping());

  EXPECT_EQ(show_event(R"({"kind":"gift","user":"Ana","name":"Plain Gift","coins":1000,"count":1,"id":424242})"),
            "true");
  const auto fired = step_until([](show_out::testing::SinkLog& l) { return !l.fired.empty(); });
  ASSERT_TRUE(fired);
  // The sink gets a list of candidate ids for each firing; the general power is the last one for
  // this gift.
  EXPECT_EQ(log->fired[0].back(), "show_power");

  const auto carded = step_until([](show_out::testing::SinkLog& l) { return !l.cards.empty(); });
  ASSERT_TRUE(carded);
  // The card may come no earlier than 2500 ms after the power and must come within two steps of
  // that, so before about 2533.3 ms.
  EXPECT_GE(*carded - *fired, 2500ms);
  EXPECT_LT(*carded - *fired, 2500ms + 2 * 16667us);
  EXPECT_EQ(log->cards[0].second, "Ana");

  // Eight beats on, the big gift's takeover: its light cue and a video job line in the data folder.
  const auto took_over = step_until([](show_out::testing::SinkLog& l) {
    return std::ranges::any_of(l.cues, [](const auto& cue) { return std::get<0>(cue) == "show.takeover"; });
  });
  ASSERT_TRUE(took_over);
  std::ifstream jobs(*app->app_data_dir() / "show" / "video-jobs.jsonl");
  std::string line;
  // Reads just the first line, so the takeover must be the first job written to the file.
  ASSERT_TRUE(std::getline(jobs, line));
  const auto job = json::parse(line);
  ASSERT_TRUE(job && job->if_object()) << line;
  const json::Object& fields = *job->if_object();
  ASSERT_TRUE(fields.contains("kind") && fields.contains("user")) << line;
  EXPECT_EQ(json::to_text(*fields.find("kind")), R"("takeover")");
  EXPECT_EQ(json::to_text(*fields.find("user")), R"("Ana")");
  test_support::captured_log();
}

TEST_F(ShowEventThroughTheRouter, AnEventThatCannotBeReadFailsTheCall) {
  host = {app.get(), &app->state_registry(), runtime.executor()};
  // An unknown kind, a key given twice, and null in place of an object.
  for (const char* ev : {R"({"kind":"follow"})", R"({"kind":"gift","coins":1,"count":1,"count":2})", "null"})
    EXPECT_TRUE(show_event(ev).starts_with("failure ")) << ev;
}

}  // namespace
}  // namespace show_input
