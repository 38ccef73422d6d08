/*
 * Drives the set-up as a state machine: `run` announces a phase through the host, calls that
 * phase's rule and moves to the phase it returns, until Done or a stop request. Rules that wait do
 * so in short slices, so they keep checking for a stop and polling the host; when stopped, they
 * return their own phase. Several rules go back to Detect once the situation has changed, and it
 * judges everything afresh.
 */
#include "tls/flow.hpp"

#include <system_error>

#include "flow_runner.hpp"
#include "tls/live.hpp"
#include "tls/versions.hpp"

namespace tls::flow {
namespace detail {

// No action, and actions of another kind such as Fixing or Fixed, match no answer.
bool is_answer(const std::optional<Action>& action, Answer answer) {
  const auto* given = action ? std::get_if<Answer>(&*action) : nullptr;
  return given && *given == answer;
}

std::optional<std::filesystem::path> settings_file(const Host& host) {
  auto path = host.config();
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code error;
  if (!path || !std::filesystem::is_regular_file(*path, error)) return std::nullopt;
  return path;
}

}  // namespace detail

namespace {

using namespace detail;

constexpr auto kActionWait = 2s;

Next detect(const Runner& r) {
  const Host& host = r.host;
  r.report(Step::Detect, Status::Active);
  const Busy busy = host.busy();
  const auto installed = host.install();
  if (!installed) {
    r.report(Step::Detect, Status::Failed, "TikTok LIVE Zovuzo is not installed");
    host.report("", Kind::NotInstalled, {});
    return {busy == Busy::Installer ? Phase::Installing : Phase::Missing, {}};
  }
  r.report(Step::Detect, Status::Done);
  // An updater at work is looked at before the version, which it may be about to change. Apply is
  // reached only when this and all the checks below have passed.
  if (busy == Busy::Updater) {
    r.report(Step::Update, Status::Active, "It is updating");
    return {Phase::Updating, {}};
  }
  if (older(installed->version)) {
    r.report(Step::Update, Status::Failed, "It needs an update");
    return {Phase::Old, {}};
  }
  if (!settings_file(host)) return {Phase::FirstRun, {}};
  // A LIVE that cannot be ruled out holds the edit back as well.
  if (live_test(host)) {
    r.report(Step::Live, Status::Active, "Finish your LIVE first");
    return {Phase::Live, {}};
  }
  return {Phase::Apply, {}};
}

Next missing(const Runner& r) {
  std::optional<Action> action = r.action(kActionWait);
  while (!r.stopped()) {
    if (is_answer(action, Answer::Get)) {
      r.host.open_page();
      r.report(Step::Install, Status::Active, "Waiting for the install");
      return {Phase::Installing, {}};
    }
    // The install may also turn up without any answer here, so it is looked for after each wait.
    if (r.host.install()) return {Phase::Detect, {}};
    action = r.action(kActionWait);
  }
  return {Phase::Missing, {}};
}

Next installing(const Runner& r) {
  while (!r.stopped()) {
    const std::optional<Action> action = r.action(kActionWait);
    if (is_answer(action, Answer::Get) || is_answer(action, Answer::OpenPage)) r.host.open_page();
    if (is_answer(action, Answer::Skip)) return {Phase::Done, {}};
    // The program can be found while its installer is still at work, so both must hold before
    // detecting again.
    if (r.host.install() && r.host.busy() != Busy::Installer) return {Phase::Detect, {}};
  }
  return {Phase::Installing, {}};
}

Next first_run(const Runner& r) {
  while (!r.stopped()) {
    if (is_answer(r.action(kActionWait), Answer::OpenApp))
      if (const auto program = r.host.install()) (void)r.host.launch(*program);
    // The settings file must exist, or Detect would lead straight back here, and the program must
    // have been closed.
    if (settings_file(r.host) && !r.host.running()) return {Phase::Detect, {}};
  }
  return {Phase::FirstRun, {}};
}

Next updating(const Runner& r) {
  while (!r.stopped()) {
    (void)r.action(kActionWait);
    if (r.host.busy() != Busy::Updater) return {Phase::Detect, {}};
  }
  return {Phase::Updating, {}};
}

Next live(const Runner& r) {
  bool last_not_live = false;  // the phase starts as if the previous check had found a LIVE
  while (!r.stopped()) {
    (void)r.action(500ms);
    const bool not_live = !live_test(r.host);
    // Two checks in a row must find no LIVE, so one brief gap does not end the phase: live, not,
    // live, not, not leaves on the fifth.
    if (not_live && last_not_live) {
      r.report(Step::Live, Status::Done, "Your LIVE is over");
      return {Phase::Apply, {}};
    }
    last_not_live = not_live;
  }
  return {Phase::Live, {}};
}

Next check(const Runner& r) {
  bool seen = false;
  auto look = [&] {
    // `camera` comes first in the test so that the host is asked on every turn, also after `seen`
    // is set; `seen` keeps the two reports from being repeated.
    if (!r.host.camera().working() || seen) return;
    seen = true;
    r.report(Step::Camera, Status::Done, "Working");
    r.report(Step::Check, Status::Done, "LIVE Zovuzo sees it");
  };
  r.report(Step::Check, Status::Active, "Looking for your camera");
  // A camera that already works is reported before the first 200 ms wait.
  look();
  while (!r.stopped()) {
    const std::optional<Action> action = r.action(200ms);
    if (is_answer(action, Answer::Retry)) return {Phase::Detect, {}};
    if (is_answer(action, Answer::Yes) || is_answer(action, Answer::Next)) return {Phase::Tests, {}};
    if (is_answer(action, Answer::No)) return {Phase::Pick, {}};
    if (is_answer(action, Answer::Leave)) return {Phase::Done, {}};
    look();
  }
  return {Phase::Check, {}};
}

Next tests(const Runner& r) {
  while (!r.stopped()) {
    (void)r.host.camera();  // each check tells the page what the camera does
    const std::optional<Action> action = r.action(200ms);
    if (is_answer(action, Answer::Yes) || is_answer(action, Answer::Next) || is_answer(action, Answer::Skip))
      return {Phase::Confirm, {}};
    if (is_answer(action, Answer::Leave)) return {Phase::Done, {}};
  }
  return {Phase::Tests, {}};
}

Next confirm(const Runner& r) {
  while (!r.stopped()) {
    const std::optional<Action> action = r.action(kActionWait);
    if (is_answer(action, Answer::Yes) || is_answer(action, Answer::Leave)) return {Phase::Done, {}};
    if (is_answer(action, Answer::No)) return {Phase::Pick, {}};
  }
  return {Phase::Confirm, {}};
}

// "pick" and "fix" share one rule.
Next pick_or_fix(const Runner& r, Phase current) {
  while (!r.stopped()) {
    const std::optional<Action> action = r.action(kActionWait);
    if (is_answer(action, Answer::Leave)) return {Phase::Done, {}};
    // A wait that ran out holds no action, and the code below dereferences it.
    if (!action) continue;
    if (std::holds_alternative<Fixing>(*action)) return {Phase::Fix, {}};
    // A failed fix that was reported leads to Reported; an unreported one returns to Pick for
    // another choice.
    if (const auto* fixed = std::get_if<Fixed>(&*action)) {
      if (fixed->ok) return {Phase::Confirm, {}};
      return {fixed->reported ? Phase::Reported : Phase::Pick, {}};
    }
  }
  return {current, {}};
}

Next reported(const Runner& r) {
  while (!r.stopped()) {
    const std::optional<Action> action = r.action(kActionWait);
    if (is_answer(action, Answer::Yes) || is_answer(action, Answer::Next) || is_answer(action, Answer::Leave))
      return {Phase::Done, {}};
  }
  return {Phase::Reported, {}};
}

// Only "retry" leaves: the line keeps the reason on screen.
Next failed(const Runner& r, const std::string& line) {
  while (!r.stopped())
    if (is_answer(r.action(kActionWait), Answer::Retry)) return {Phase::Detect, {}};
  return {Phase::Failed, line};
}

std::string installed_version(const Host& host) {
  auto installed = host.install();
  return installed ? std::move(installed->version) : std::string();
}

}  // namespace

std::vector<Phase> run(const Host& host, Phase start, std::stop_token stop) {
  const Runner r(host, std::move(stop));
  std::vector<Phase> history;
  std::string version = installed_version(host);
  bool restored = false;
  Next at{start, {}};
  while (!r.stopped()) {
    history.push_back(at.phase);
    host.phase(at.phase, version, at.line);
    switch (at.phase) {
      case Phase::Detect:
        at = detect(r);
        // An install or update may have changed the version since the last look, and later phases
        // are announced with it.
        version = installed_version(host);
        break;
      case Phase::Missing: at = missing(r); break;
      case Phase::Installing: at = installing(r); break;
      case Phase::FirstRun: at = first_run(r); break;
      case Phase::Old: at = old(r); break;
      case Phase::Updating: at = updating(r); break;
      case Phase::Live: at = live(r); break;
      case Phase::Apply: at = apply(host, version, restored, r.stop_token()); break;
      case Phase::Check: at = check(r); break;
      case Phase::Tests: at = tests(r); break;
      case Phase::Confirm: at = confirm(r); break;
      case Phase::Pick:
      case Phase::Fix: at = pick_or_fix(r, at.phase); break;
      case Phase::Reported: at = reported(r); break;
      case Phase::Failed: at = failed(r, at.line); break;
      // Done is recorded and announced before this return, so it closes the history; after a stop,
      // the last entry is the last phase entered.
      case Phase::Done: return history;
    }
  }
  return history;
}

}  // namespace tls::flow
