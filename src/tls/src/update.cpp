// The phase "old" and the update it starts: LIVE Zovuzo's own updater is
// started by launching the installed program, then watched for up to 300 s.
#include "flow_runner.hpp"
#include "tls/live.hpp"
#include "tls/versions.hpp"

namespace tls::flow::detail {
namespace {

constexpr std::string_view kNotStarted = "The update did not start. Get it from the page that opened.";
constexpr int kUpdateChecks = 150;  // 2 s apart

bool updated(const Host& host) {
  const auto installed = host.install();
  return installed && !older(installed->version);
}

Next update(const Runner& r) {
  const Host& host = r.host;
  if (live_test(host)) return r.fail(Step::Update, "Finish your LIVE first, then click Update.", Phase::Old);
  if (host.prompt_open()) return r.fail(Step::Update, "Answer the Windows prompt first.", Phase::Old);
  const auto program = host.install();
  if (!program) return {Phase::Detect, {}};

  if (host.running()) {
    r.report(Step::Update, Status::Active, "Asking it to close");
    host.close();
    const bool closed = r.closes_within(10);
    if (r.stopped()) return {Phase::Old, {}};
    if (!closed)
      return r.fail(Step::Update,
                    live_test(host) ? "Finish your LIVE first, then click Update."
                                    : "Close TikTok LIVE Zovuzo, then click Update.",
                    Phase::Old);
    r.wait(1s);
  }

  r.report(Step::Update, Status::Active);
  host.phase(Phase::Updating, program->version, "");  // shown at once; not a phase of the history
  if (const auto launched = host.launch(*program); !launched) {
    switch (launched.error()) {
      case LaunchError::Declined:
        return r.fail(Step::Update, "The update did not start. Click Yes when Windows asks.", Phase::Old);
      case LaunchError::Failed:
        host.open_page();
        return r.fail(Step::Update, kNotStarted, Phase::Old);
      case LaunchError::NoAnswer:
        return r.fail(Step::Update, "Windows got no answer. Click Update to try again.", Phase::Old);
    }
  }
  for (int i = 0; i < kUpdateChecks; ++i) {
    r.wait(2s);
    if (r.stopped()) return {Phase::Old, {}};
    if (const auto installed = host.install(); installed && !older(installed->version)) {
      r.report(Step::Update, Status::Done, "Version " + installed->version);
      return {Phase::Detect, {}};
    }
  }
  if (host.busy() == Busy::Updater) return {Phase::Updating, {}};
  host.open_page();
  return r.fail(Step::Update, kNotStarted, Phase::Old);
}

}  // namespace

Next old(const Runner& r) {
  while (!r.stopped()) {
    if (is_answer(r.action(2s), Answer::Get)) return update(r);
    if (r.host.busy() == Busy::Updater) return {Phase::Updating, {}};
    if (updated(r.host)) return {Phase::Detect, {}};
  }
  return {Phase::Old, {}};
}

}  // namespace tls::flow::detail
