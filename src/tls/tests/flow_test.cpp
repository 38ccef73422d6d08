// The set-up flow's phase rules, the update procedure, actions queued during
// waits, a straight run and the stop request, against a scripted host.
#include "tls/flow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "json/parse.hpp"
#include "scripted_host.hpp"
#include "status_letters.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"

namespace tls::flow {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedHost;
using testing::StepReport;
namespace fs = std::filesystem;

const Installed kCurrent{"1.41.2", "/opt/live-zovuzo"};
const Installed kOld{"1.39.9", "/opt/live-zovuzo"};

class FlowTest : public ::testing::Test {
 protected:
  // A settings file exists and LIVE Zovuzo is installed, closed.
  FlowTest() {
    std::ofstream(dir_.path() / "services.json") << "{}";
    host_.config_path = dir_.path() / "services.json";
    host_.installed = kCurrent;
  }

  // Runs from `start` until the flow announces its second phase (or ends);
  // gives the phases entered.
  std::vector<Phase> one_rule(Phase start) {
    host_.phases_until_stop = 2;
    auto history = run(host_, start, host_.stop.get_token());
    EXPECT_FALSE(host_.ran_away()) << "the rule never left its phase";
    return history;
  }
  Phase next_of(Phase start) {
    const auto history = one_rule(start);
    return history.size() >= 2 ? history[1] : start;
  }
  std::vector<StepReport> rule_steps() const { return host_.steps_at_stop.value_or(host_.steps); }

  test_support::TempDir dir_;
  ScriptedHost host_;
};

using H = ScriptedHost;

struct RuleCase {
  const char* name;
  std::function<void(H&)> given;
  Phase next;
  std::vector<StepReport> steps;
};

using tls_test::A;
using tls_test::D;
using tls_test::F;

class DetectRule : public FlowTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(DetectRule, LeadsWhereTheStateSays) {
  const RuleCase& c = GetParam();
  SCOPED_TRACE(c.name);
  c.given(host_);
  EXPECT_EQ(next_of(Phase::Detect), c.next);
  EXPECT_EQ(rule_steps(), c.steps);
}

const StepReport kNotInstalled{Step::Detect, F, "TikTok LIVE Zovuzo is not installed"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectRule,
    ::testing::Values(
        RuleCase{"not installed", [](H& h) { h.installed.reset(); }, Phase::Missing,
                 {{Step::Detect, A, ""}, kNotInstalled}},
        RuleCase{"not installed, installer running",
                 [](H& h) {
                   h.installed.reset();
                   h.busy_now = Busy::Installer;
                 },
                 Phase::Installing, {{Step::Detect, A, ""}, kNotInstalled}},
        RuleCase{"updater running", [](H& h) { h.busy_now = Busy::Updater; }, Phase::Updating,
                 {{Step::Detect, A, ""}, {Step::Detect, D, ""}, {Step::Update, A, "It is updating"}}},
        RuleCase{"1.39.9 is older", [](H& h) { h.installed = kOld; }, Phase::Old,
                 {{Step::Detect, A, ""}, {Step::Detect, D, ""}, {Step::Update, F, "It needs an update"}}},
        RuleCase{"1.40 is not older", [](H& h) { h.installed->version = "1.40"; }, Phase::Apply,
                 {{Step::Detect, A, ""}, {Step::Detect, D, ""}}},
        RuleCase{"no settings file", [](H& h) { h.config_path = "/nonexistent/services.json"; }, Phase::FirstRun,
                 {{Step::Detect, A, ""}, {Step::Detect, D, ""}}},
        RuleCase{"settings path is a folder", [](H& h) { h.config_path = h.config_path->parent_path(); },
                 Phase::FirstRun, {{Step::Detect, A, ""}, {Step::Detect, D, ""}}},
        RuleCase{"streaming",
                 [](H& h) {
                   h.is_running = true;
                   h.ports = std::vector<std::uint16_t>{443, 1935};
                 },
                 Phase::Live,
                 {{Step::Detect, A, ""}, {Step::Detect, D, ""}, {Step::Live, A, "Finish your LIVE first"}}},
        RuleCase{"connections unknown count as live",
                 [](H& h) {
                   h.is_running = true;
                   h.ports.reset();
                 },
                 Phase::Live,
                 {{Step::Detect, A, ""}, {Step::Detect, D, ""}, {Step::Live, A, "Finish your LIVE first"}}},
        RuleCase{"running, not live", [](H& h) { h.is_running = true; }, Phase::Apply,
                 {{Step::Detect, A, ""}, {Step::Detect, D, ""}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(FlowTest, DetectReportsNotInstalledAndReadsTheVersionAgain) {
  host_.installed.reset();
  host_.on_wait = [](const H& h) {
    if (h.action_waits.size() == 1) h.installed = kCurrent;  // installed meanwhile
  };
  host_.phases_until_stop = 3;
  const auto history = run(host_, Phase::Detect, host_.stop.get_token());
  EXPECT_EQ(history, (std::vector<Phase>{Phase::Detect, Phase::Missing, Phase::Detect}));
  ASSERT_EQ(host_.reports.size(), 1U);
  EXPECT_EQ(host_.reports[0], (testing::CompatReport{"", Kind::NotInstalled, {}}));
  EXPECT_EQ(host_.phases[1].version, "");  // read again after "detect"
  EXPECT_EQ(host_.phases[2].version, "");
}

// A rule that waits for actions: the queue is given, then state changes at
// the given wait.
struct WaitingCase {
  const char* name;
  Phase start;
  std::vector<Action> actions;
  std::function<void(const H&)> on_wait;  // may be empty
  std::function<void(H&)> given;          // may be empty
  Phase next;
  std::vector<std::string> calls;
};

class WaitingRule : public FlowTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingRule, FollowsItsActionsAndConditions) {
  const WaitingCase& c = GetParam();
  SCOPED_TRACE(c.name);
  host_.actions.assign(c.actions.begin(), c.actions.end());
  host_.on_wait = c.on_wait;
  if (c.given) c.given(host_);
  EXPECT_EQ(next_of(c.start), c.next);
  EXPECT_EQ(host_.calls, c.calls);
}

auto at_wait(std::size_t n, std::function<void(const H&)> change) {
  return [n, change](const H& h) {
    if (h.action_waits.size() + h.waits.size() == n) change(h);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingRule,
    ::testing::Values(
        WaitingCase{"missing: get opens the page", Phase::Missing, {Answer::Get}, {}, [](H& h) { h.installed.reset(); },
                    Phase::Installing, {"open_page"}},
        WaitingCase{"missing: installed meanwhile", Phase::Missing, {},
                    at_wait(3, [](const H& h) { h.installed = kCurrent; }), [](H& h) { h.installed.reset(); },
                    Phase::Detect, {}},
        WaitingCase{"missing: other actions ignored", Phase::Missing, {Answer::Yes, Answer::Leave},
                    at_wait(4, [](const H& h) { h.installed = kCurrent; }), [](H& h) { h.installed.reset(); },
                    Phase::Detect, {}},
        WaitingCase{"installing: skip ends the set-up", Phase::Installing, {Answer::OpenPage, Answer::Skip}, {},
                    [](H& h) { h.installed.reset(); }, Phase::Done, {"open_page"}},
        WaitingCase{"installing: waits for the installer to finish", Phase::Installing, {},
                    at_wait(3, [](const H& h) { h.busy_now = Busy::Idle; }), [](H& h) { h.busy_now = Busy::Installer; },
                    Phase::Detect, {}},
        WaitingCase{"first run: open_app launches, then waits for it to close", Phase::FirstRun, {Answer::OpenApp},
                    at_wait(4, [](const H& h) { h.is_running = false; }),
                    [](H& h) { h.config_path = h.config_path->parent_path() / "later.json"; std::ofstream(*h.config_path) << "{}"; },
                    Phase::Detect, {"launch"}},
        WaitingCase{"first run: waits for the settings file", Phase::FirstRun, {},
                    at_wait(3, [](const H& h) { std::ofstream(*h.config_path) << "{}"; }),
                    [](H& h) { h.config_path = h.config_path->parent_path() / "not-yet.json"; }, Phase::Detect, {}},
        WaitingCase{"old: updater running", Phase::Old, {}, {},
                    [](H& h) {
                      h.installed = kOld;
                      h.busy_now = Busy::Updater;
                    },
                    Phase::Updating, {}},
        WaitingCase{"old: updated meanwhile", Phase::Old, {}, at_wait(2, [](const H& h) { h.installed = kCurrent; }),
                    [](H& h) { h.installed = kOld; }, Phase::Detect, {}},
        WaitingCase{"updating: until the updater ends", Phase::Updating, {Answer::Leave},
                    at_wait(5, [](const H& h) { h.busy_now = Busy::Idle; }), [](H& h) { h.busy_now = Busy::Updater; },
                    Phase::Detect, {}},
        WaitingCase{"check: retry", Phase::Check, {Answer::Retry}, {}, {}, Phase::Detect, {}},
        WaitingCase{"check: yes", Phase::Check, {Answer::Yes}, {}, {}, Phase::Tests, {}},
        WaitingCase{"check: next", Phase::Check, {Answer::Next}, {}, {}, Phase::Tests, {}},
        WaitingCase{"check: no", Phase::Check, {Answer::No}, {}, {}, Phase::Pick, {}},
        WaitingCase{"check: leave", Phase::Check, {Answer::Skip, Answer::Leave}, {}, {}, Phase::Done, {}},
        WaitingCase{"tests: skip", Phase::Tests, {Answer::No, Answer::Skip}, {}, {}, Phase::Confirm, {}},
        WaitingCase{"tests: leave", Phase::Tests, {Answer::Leave}, {}, {}, Phase::Done, {}},
        WaitingCase{"confirm: yes", Phase::Confirm, {Answer::Next, Answer::Yes}, {}, {}, Phase::Done, {}},
        WaitingCase{"confirm: no", Phase::Confirm, {Answer::No}, {}, {}, Phase::Pick, {}},
        WaitingCase{"confirm: leave", Phase::Confirm, {Answer::Leave}, {}, {}, Phase::Done, {}},
        WaitingCase{"pick: fixing", Phase::Pick, {Answer::Yes, Fixing{}}, {}, {}, Phase::Fix, {}},
        WaitingCase{"fix: fixed and ok", Phase::Fix, {Fixed{true, false}}, {}, {}, Phase::Confirm, {}},
        WaitingCase{"fix: fixed, not ok, reported", Phase::Fix, {Fixed{false, true}}, {}, {}, Phase::Reported, {}},
        WaitingCase{"fix: fixed, not ok, not reported", Phase::Fix, {Fixed{false, false}}, {}, {}, Phase::Pick, {}},
        WaitingCase{"pick: leave", Phase::Pick, {Answer::Leave}, {}, {}, Phase::Done, {}},
        WaitingCase{"reported: next", Phase::Reported, {Answer::No, Answer::Next}, {}, {}, Phase::Done, {}},
        WaitingCase{"failed: only retry leaves", Phase::Failed, {Answer::Leave, Answer::Yes, Answer::Retry}, {}, {},
                    Phase::Detect, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(FlowTest, CheckReportsTheCameraTheFirstTimeItWorks) {
  host_.seen = {1, 0, std::nullopt};  // one reader but no frames: not working
  host_.on_wait = [](const H& h) {
    if (h.action_waits.size() == 3) h.seen = {1, 30, true};
    if (h.action_waits.size() == 6) h.actions.push_back(Answer::Yes);
  };
  EXPECT_EQ(next_of(Phase::Check), Phase::Tests);
  EXPECT_EQ(rule_steps(), (std::vector<StepReport>{{Step::Check, A, "Looking for your camera"},
                                                   {Step::Camera, D, "Working"},
                                                   {Step::Check, D, "LIVE Zovuzo sees it"}}));
  EXPECT_TRUE(std::ranges::all_of(host_.action_waits, [](auto limit) { return limit == 200ms; }));
}

TEST_F(FlowTest, LiveNeedsTwoChecksInARowWithoutALive) {
  host_.is_running = true;
  host_.ports = std::vector<std::uint16_t>{1935};
  host_.actions = {Answer::Leave};  // ignored here
  // Live, not live, live again, then not live twice.
  host_.on_wait = [](const H& h) {
    const std::size_t n = h.action_waits.size();
    h.ports = (n == 2 || n >= 4) ? std::vector<std::uint16_t>{443} : std::vector<std::uint16_t>{1935};
  };
  EXPECT_EQ(next_of(Phase::Live), Phase::Apply);
  EXPECT_EQ(host_.action_waits.size(), 5U);
  EXPECT_EQ(host_.action_waits[0], 500ms);
  EXPECT_EQ(rule_steps(), (std::vector<StepReport>{{Step::Live, D, "Your LIVE is over"}}));
}

TEST_F(FlowTest, LiveStaysWhileTheConnectionsCannotBeListed) {
  host_.is_running = true;
  host_.ports.reset();
  host_.on_wait = at_wait(10, [](const H& h) { h.is_running = false; });
  EXPECT_EQ(next_of(Phase::Live), Phase::Apply);
  EXPECT_EQ(host_.action_waits.size(), 11U);
}

// ---- the update procedure (phase "old", action "get") ----

struct UpdateCase {
  const char* name;
  std::function<void(H&)> given;
  bool announced;  // the update was shown as "updating" before its start
  Phase next;
  std::string line;
  std::vector<std::string> calls;
};

class UpdateProcedure : public FlowTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateProcedure, EndsWithItsPhaseAndLine) {
  const UpdateCase& c = GetParam();
  SCOPED_TRACE(c.name);
  host_.installed = kOld;
  host_.actions = {Answer::Get};
  c.given(host_);
  host_.phases_until_stop = c.announced ? 3 : 2;
  run(host_, Phase::Old, host_.stop.get_token());
  EXPECT_FALSE(host_.ran_away());
  ASSERT_EQ(host_.phases.size(), host_.phases_until_stop);
  EXPECT_EQ(host_.phases[1].phase == Phase::Updating, c.announced);
  const auto& next = host_.phases.back();
  EXPECT_EQ(next.phase, c.next);
  EXPECT_EQ(next.line, c.line);
  EXPECT_EQ(host_.calls, c.calls);
  if (!c.line.empty()) {
    EXPECT_TRUE(host_.reported(Step::Update, F, c.line));
  }
}

const std::string kLiveFirst = "Finish your LIVE first, then click Update.";
const std::string kNotStarted = "The update did not start. Get it from the page that opened.";

auto updated_after(std::size_t waits) {
  return [waits](const H& h) {
    if (h.waits.size() == waits) h.installed = Installed{"1.41.0", "/opt/live-zovuzo"};
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateProcedure,
    ::testing::Values(
        UpdateCase{"live",
                   [](H& h) {
                     h.is_running = true;
                     h.ports = std::vector<std::uint16_t>{1935};
                   },
                   false, Phase::Old, kLiveFirst, {}},
        UpdateCase{"prompt open", [](H& h) { h.prompt_is_open = true; }, false, Phase::Old,
                   "Answer the Windows prompt first.", {}},
        UpdateCase{"gone meanwhile", [](H& h) { h.on_wait = [](const H& x) { x.installed.reset(); }; },
                   false, Phase::Detect, "", {}},
        UpdateCase{"does not close",
                   [](H& h) {
                     h.is_running = true;
                     h.obeys_close = false;
                   },
                   false, Phase::Old, "Close TikTok LIVE Zovuzo, then click Update.", {"close"}},
        UpdateCase{"goes live while closing",
                   [](H& h) {
                     h.is_running = true;
                     h.obeys_close = false;
                     h.on_wait = [](const H& x) {
                       if (x.waits.size() == 3) x.ports = std::vector<std::uint16_t>{1935};
                     };
                   },
                   false, Phase::Old, kLiveFirst, {"close"}},
        UpdateCase{"declined", [](H& h) { h.launch_answer = std::unexpected(LaunchError::Declined); }, true, Phase::Old,
                   "The update did not start. Click Yes when Windows asks.", {"launch"}},
        UpdateCase{"failed", [](H& h) { h.launch_answer = std::unexpected(LaunchError::Failed); }, true, Phase::Old,
                   kNotStarted, {"launch", "open_page"}},
        UpdateCase{"no answer", [](H& h) { h.launch_answer = std::unexpected(LaunchError::NoAnswer); }, true, Phase::Old,
                   "Windows got no answer. Click Update to try again.", {"launch"}},
        UpdateCase{"updated on the 150th try",
                   [](H& h) {
                     h.launch_starts_it = false;
                     h.on_wait = updated_after(150);
                   },
                   true, Phase::Detect, "", {"launch"}},
        UpdateCase{"never updated, updater still running",
                   [](H& h) {
                     h.launch_starts_it = false;
                     h.on_wait = [](const H& x) { x.busy_now = Busy::Updater; };
                   },
                   true, Phase::Updating, "", {"launch"}},
        UpdateCase{"never updated, no updater", [](H& h) { h.launch_starts_it = false; }, true, Phase::Old, kNotStarted,
                   {"launch", "open_page"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(FlowTest, UpdateClosesThenAnnouncesTheUpdateAndWatchesItFor300Seconds) {
  host_.installed = kOld;
  host_.is_running = true;
  host_.launch_starts_it = false;
  host_.actions = {Answer::Get};
  host_.obeys_close = false;
  // Closed after three waits of 0.5 s; then the 1 s pause; updated at the 20th check of 2 s.
  host_.on_wait = [](const H& h) {
    if (h.waits.size() == 3) h.is_running = false;
    if (h.waits.size() == 24) h.installed = Installed{"1.41.0", "/opt/live-zovuzo"};
  };
  host_.phases_until_stop = 3;
  run(host_, Phase::Old, host_.stop.get_token());
  EXPECT_EQ(host_.phases.back().phase, Phase::Detect);
  const std::vector<std::chrono::milliseconds> closing(3, 500ms);
  EXPECT_TRUE(std::equal(closing.begin(), closing.end(), host_.waits.begin()));
  EXPECT_EQ(host_.waits[3], 1s);
  EXPECT_EQ(host_.waits[4], 2s);
  EXPECT_EQ(host_.waits.size(), 24U);
  // The update shows at once, outside the history.
  ASSERT_EQ(host_.phases.size(), 3U);
  EXPECT_EQ(host_.phases[1], (testing::PhaseCall{Phase::Updating, "1.39.9", ""}));
  EXPECT_EQ(rule_steps(), (std::vector<StepReport>{{Step::Update, A, "Asking it to close"},
                                                   {Step::Update, A, ""},
                                                   {Step::Update, D, "Version 1.41.0"}}));
}

TEST_F(FlowTest, UpdateGivesUpAfter150Tries) {
  host_.installed = kOld;
  host_.launch_starts_it = false;
  host_.actions = {Answer::Get};
  host_.phases_until_stop = 3;
  run(host_, Phase::Old, host_.stop.get_token());
  EXPECT_EQ(host_.phases.back(), (testing::PhaseCall{Phase::Old, "1.39.9", std::string(kNotStarted)}));
  EXPECT_EQ(host_.waits.size(), 150U);
}

// ---- actions, a straight run, the stop ----

TEST_F(FlowTest, ActionsSentDuringAWaitAreReadInOrderByTheNextWaits) {
  // Sent while the flow sleeps in the update's close wait: read afterwards, one per wait.
  host_.installed = kOld;
  host_.is_running = true;
  host_.obeys_close = false;
  host_.on_wait = [](const H& h) {
    if (h.waits.size() == 1) h.actions = {Answer::Yes, Answer::Get};
  };
  host_.actions = {Answer::Get};
  host_.phases_until_stop = 3;
  run(host_, Phase::Old, host_.stop.get_token());
  // The update fails (it does not close): "old" with a line, where "yes" is
  // ignored and "get" starts the next update, which fails the same way.
  EXPECT_EQ(host_.phase_list(), (std::vector<Phase>{Phase::Old, Phase::Old, Phase::Old}));
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"close", "close"}));
}

// Answers "yes" to each question once the flow asks it.
void answer_yes(const H& h) {
  const Phase now = h.phases.back().phase;
  if ((now == Phase::Check || now == Phase::Tests || now == Phase::Confirm) && h.actions.empty())
    h.actions.push_back(Answer::Yes);
}

std::size_t files_ending(const fs::path& folder, std::string_view suffix) {
  return std::ranges::count_if(fs::directory_iterator(folder),
                               [&](const auto& e) { return e.path().string().ends_with(suffix); });
}

TEST_F(FlowTest, AStraightRunGoesFromDetectToDone) {
  const fs::path fixture = test_support::test_data() / "services.json";
  fs::copy_file(fixture, *host_.config_path, fs::copy_options::overwrite_existing);
  host_.is_running = true;
  host_.seen = {1, 30, true};
  host_.on_wait = answer_yes;
  const auto history = run(host_, Phase::Detect, host_.stop.get_token());
  EXPECT_EQ(history, (std::vector<Phase>{Phase::Detect, Phase::Apply, Phase::Check, Phase::Tests, Phase::Confirm,
                                         Phase::Done}));
  EXPECT_EQ(host_.phase_list(), history);
  EXPECT_NE(base::read_file(*host_.config_path), base::read_file(fixture)) << "edited";
  EXPECT_EQ(files_ending(dir_.path(), ".bak"), 1U);
  EXPECT_EQ(files_ending(dir_.path(), ".unreadable"), 0U);
}

TEST_F(FlowTest, ARunRestoresAnUnreadableFileKeepsItAsideAndEditsTheRestoredOne) {
  const fs::path fixture = test_support::test_data() / "services.json";
  fs::copy_file(fixture, dir_.path() / "services.json.zarnell-1600000000000.bak");
  std::ofstream(*host_.config_path, std::ios::trunc) << "{ cut short";
  host_.seen = {1, 30, true};
  host_.on_wait = answer_yes;
  const auto history = run(host_, Phase::Detect, host_.stop.get_token());
  EXPECT_EQ(history, (std::vector<Phase>{Phase::Detect, Phase::Apply, Phase::Detect, Phase::Apply, Phase::Check,
                                         Phase::Tests, Phase::Confirm, Phase::Done}));
  EXPECT_EQ(base::read_file(dir_.path() / "services.json.zarnell-1700000000000.unreadable"), "{ cut short");
  EXPECT_NE(base::read_file(*host_.config_path), base::read_file(fixture)) << "the restored file was edited";
  EXPECT_TRUE(json::parse(base::read_file(*host_.config_path).value_or("")));
}

TEST_F(FlowTest, AStopEndsARunWaitingInFailedWithoutAnotherPhase) {
  host_.on_wait = [](const H& h) {
    if (h.action_waits.size() == 3) h.stop.request_stop();
  };
  const auto history = run(host_, Phase::Failed, host_.stop.get_token());
  EXPECT_EQ(history, std::vector<Phase>{Phase::Failed});
  EXPECT_EQ(host_.phases.size(), 1U);
  EXPECT_EQ(host_.action_waits.size(), 3U);
}

TEST_F(FlowTest, AStopDuringClosingLeavesBeforeForcing) {
  host_.is_running = true;
  host_.obeys_close = false;
  host_.on_wait = [](const H& h) {
    if (h.waits.size() == 2) h.stop.request_stop();
  };
  const auto history = run(host_, Phase::Apply, host_.stop.get_token());
  EXPECT_EQ(history, std::vector<Phase>{Phase::Apply});
  EXPECT_EQ(host_.calls, std::vector<std::string>{"close"});
}

}  // namespace
}  // namespace tls::flow
