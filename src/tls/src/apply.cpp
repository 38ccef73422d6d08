/*
 * Runs the apply phase: it closes LIVE Zovuzo, has its settings file edited, opens it again and
 * names the phase to enter next. Helpers that can cut the run short return an optional Next, where
 * nothing means carry on. A stream found while closing leads to Phase::Live, an installation that
 * is gone or has changed leads back to Phase::Detect, and a stop noticed after a wait gives
 * Phase::Apply again. A failed edit does not keep the program closed: Phase::Failed is returned
 * only after the reopening.
 */
#include "apply_steps.hpp"
#include "tls/live.hpp"

namespace tls::flow {
namespace {

using namespace detail;

constexpr int kCloseWaits = 10;   // 5 s in steps of 0.5 s
constexpr int kForceWaits = 20;   // 10 s
constexpr int kOpenWaits = 40;    // about 20 s for it to appear
// The first and the sixth sighting lie five waits of 0.5 s apart, so it has to stay up for about
// 2.5 s.
constexpr int kSeenRunning = 6;   // checks in a row that find it running

constexpr std::string_view kFinishLive = "Finish your LIVE first";
constexpr std::string_view kDidNotOpen = "TikTok LIVE Zovuzo did not open. Click Yes when Windows asks.";

Next go_live(const Runner& r) {
  r.report(Step::Close, Status::Skipped, kFinishLive);
  r.report(Step::Live, Status::Active, kFinishLive);
  return {Phase::Live, {}};
}

// Nothing when LIVE Zovuzo is closed (or was not open); otherwise where the
// flow goes instead.
std::optional<Next> close_live_zovuzo(const Runner& r) {
  const Host& host = r.host;
  if (!host.running()) {
    r.report(Step::Close, Status::Skipped, "It was not open");
    return std::nullopt;
  }
  if (live_test(host)) return go_live(r);
  r.report(Step::Close, Status::Active, "Asking it to close");
  host.close();
  bool closed = r.closes_within(kCloseWaits);
  if (r.stopped()) return Next{Phase::Apply, {}};
  if (!closed) {
    // The user may have gone live during the 5 s of waiting, so this is asked again before a
    // forced close, which would cut the stream off.
    if (live_test(host)) return go_live(r);
    r.report(Step::Force, Status::Active);
    host.force_close();
    closed = r.closes_within(kForceWaits);
    if (r.stopped()) return Next{Phase::Apply, {}};
    if (!closed) {
      r.report(Step::Force, Status::Failed);
      return r.fail(Step::Close, "It did not close. Close it yourself.", Phase::Failed);
    }
    r.report(Step::Force, Status::Done);
  }
  r.wait(1s);
  r.report(Step::Close, Status::Done, "Closed");
  return std::nullopt;
}

Next open_failed(const Runner& r, std::string_view text) {
  Next next = r.fail(Step::Open, text, Phase::Failed);
  r.report(Step::Confirm, Status::Skipped);
  return next;
}

// Nothing once LIVE Zovuzo has been seen running six checks in a row.
std::optional<Next> reopen(const Runner& r, const Installed& program, std::string_view version) {
  const Host& host = r.host;
  r.report(Step::Open, Status::Active);
  if (host.prompt_open()) return open_failed(r, "Answer the Windows prompt first.");
  if (const auto launched = host.launch(program); !launched) {
    // A declined or unanswered prompt is the user's to repeat, so only a real launch failure sends
    // a compatibility report.
    if (launched.error() != LaunchError::Failed) return open_failed(r, kDidNotOpen);
    host.report(version, Kind::LaunchFailed, {});
    return open_failed(r, "Could not open it. Open it yourself.");
  }
  // The 40 waits limit only the time to the first sighting: a program first seen after wait 40
  // still gets its six checks. After a sighting, a single miss counts as having closed.
  int waits = 0, seen = 0;
  for (;;) {
    if (host.running()) {
      if (++seen == kSeenRunning) return std::nullopt;
    } else if (seen > 0) {
      return open_failed(r, "TikTok LIVE Zovuzo closed right away. Try again.");
    } else if (waits == kOpenWaits) {
      return open_failed(r, kDidNotOpen);
    }
    r.wait(500ms);
    ++waits;
    if (r.stopped()) return Next{Phase::Apply, {}};
  }
}

}  // namespace

Next apply(const Host& host, std::string_view version, bool& restored, std::stop_token stop) {
  const Runner r(host, std::move(stop));
  r.report(Step::Find, Status::Active);
  const auto program = host.install();
  if (!program) return {Phase::Detect, {}};
  r.report(Step::Find, Status::Done, "Version " + std::string(version));

  if (auto elsewhere = close_live_zovuzo(r)) return *elsewhere;

  // Started again, removed or updated meanwhile: nothing is changed.
  if (host.running()) return {Phase::Detect, {}};
  // An update from 1.40.2 to 1.41.0 in the meantime, for example, must go through detection again,
  // because the edit below is made for `version`.
  if (const auto now = host.install(); !now || now->version != version) return {Phase::Detect, {}};

  const auto edited = edit(r, version);
  if (!edited && edited.error().kind == Kind::ParseFailed && !restored) {
    // Set before the attempt and kept by the caller, so a file that stays unreadable cannot send
    // the flow round between detect and apply; the next parse failure is reported instead.
    restored = true;
    // Restored: the next "detect" comes back here and edits the restored file.
    if (const auto path = host.config(); path && restore(host, *path)) return {Phase::Detect, {}};
  }
  if (!edited) host.report(version, edited.error().kind, edited.error().fingerprint);

  if (auto failed = reopen(r, *program, version)) return *failed;
  r.report(Step::Open, Status::Done, "It is open");
  r.report(Step::Confirm, Status::Active);
  r.report(Step::Confirm, Status::Done, "It is running");
  if (edited) return {Phase::Check, {}};
  return {Phase::Failed, std::string(failure_text(edited.error().kind))};
}

}  // namespace tls::flow
