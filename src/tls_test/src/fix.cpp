/*
 * Runs the fix check and the set-up tests as coroutines that push their blocking work to the
 * blocking pool, and builds the diagnostic for a failed check. A fix check samples the camera,
 * reruns the matching test if there is one, and posts the diagnostic only on failure. Work that
 * ends abnormally comes back as an empty optional, which each caller replaces with a fallback
 * value. The set-up state may be absent: the check then runs without telling a flow, and the
 * diagnostic goes out without steps, phase or kind.
 */
#include "tls_test/fix.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/catch_panic.hpp"
#include "camera_device/browser.hpp"
#include "camera_device/host.hpp"
#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "tls/commands.hpp"
#include "tls/os_version.hpp"
#include "tls/platform.hpp"
#include "tls/reports.hpp"
#include "tls/settings_file.hpp"
#include "tls/words.hpp"
#include "vcam_core/camera_host.hpp"

namespace tls_test {
using tls::flow::Status;

namespace {

// Runs `work`; nothing when it ended abnormally (a panic was already logged
// by the hook).
template <typename Work, typename Answer = std::invoke_result_t<Work&>>
boost::asio::awaitable<std::optional<Answer>> run_guarded(Work work) {
  // Assigned only once `work` has returned, so an abnormal end leaves it empty.
  std::optional<Answer> answer;
  (void)base::catch_panic([&] { answer = work(); });
  co_return answer;
}

// `run_guarded` on the blocking pool. Every awaited task here is named before
// the await, and no closure goes into one: g++ 12 may destroy a temporary
// inside a co_await expression twice.
template <typename Work, typename Answer = std::invoke_result_t<Work&>>
boost::asio::awaitable<std::optional<Answer>> guarded(shell::App& app, Work work) {
  auto task = boost::asio::co_spawn(app.runtime().blocking_executor(), run_guarded(std::move(work)),
                                    boost::asio::use_awaitable);
  co_return co_await std::move(task);
}

// Runs on the blocking pool because the facts may block. Each lock on the set-up state lasts for
// one statement, so none is held while a fact is being read.
Diag gather(const std::shared_ptr<tls::Setup>& setup, const Facts& facts) {
  Diag gathered;
  if (setup) gathered.steps = setup->log();
  gathered.os_version = facts.os_version();
  gathered.tls_version = facts.tls_version();
  if (setup) gathered.phase = *setup->phase.lock();
  if (setup) gathered.kind = *setup->kind.lock();
  gathered.camera_state = facts.camera_state();
  gathered.mic = std::string(tls::mic_word());
  gathered.live = facts.live();
  gathered.fingerprint = facts.fingerprint();
  return gathered;
}

// The result of `send` is dropped on purpose: it is false when no flow is running, and the check
// goes on regardless.
void tell_flow(shell::App& app, tls::flow::Action action) {
  if (const auto setup = app.try_state<tls::Setup>()) (void)setup->send(std::move(action));
}

}  // namespace

json::Value diagnose_body(const Diag& diag, Pick pick, const tls::flow::Seen& seen) {
  json::Array steps;
  for (const auto& [step, status] : diag.steps) {
    json::Object entry;
    entry.append("step", json::to_value(step));
    entry.append("status", json::to_value(status));
    // The set-up records one kind for the whole run, so every failed step carries the same one; a
    // step with another status gets null. With `WriteFailed` recorded, a failed backup step says
    // "write_failed" and a done detect step says null.
    entry.append("kind", status == Status::Failed && diag.kind ? json::to_value(*diag.kind) : json::Value());
    steps.push_back(json::Value(std::move(entry)));
  }
  json::Object camera;
  camera.append("state", json::Value(diag.camera_state));
  camera.append("readers", json::Value(std::uint64_t{seen.readers}));
  camera.append("framesDelta", json::Value(seen.framesDelta));
  camera.append("onScreen", seen.onScreen ? json::Value(*seen.onScreen) : json::Value());
  json::Object mic;
  mic.append("picked", json::Value(diag.mic));

  json::Object body;
  body.append("os", json::Value(std::string(tls::kOsWord)));
  body.append("osVersion", json::Value(tls::os_version_word(diag.os_version)));
  body.append("appVersion", json::Value(std::string(tls::app_version())));
  body.append("tlsVersion", json::Value(diag.tls_version));
  body.append("pick", json::to_value(pick));
  // An absent phase is written as null, so the key is there either way.
  body.append("phase", diag.phase ? json::to_value(*diag.phase) : json::Value());
  body.append("steps", json::Value(std::move(steps)));
  body.append("camera", json::Value(std::move(camera)));
  body.append("mic", json::Value(std::move(mic)));
  body.append("store", json::Value(false));
  body.append("customPath", json::Value(false));
  body.append("live", json::Value(diag.live));
  body.append("fingerprint", json::to_value(diag.fingerprint));
  return json::Value(std::move(body));
}

Facts studio_facts(shell::App& app) {
  const auto locations = tls::studio_locations(app);
  // The closures below hold copies of `probes` and `locations`, since they run after this function
  // has returned.
  const tls::platform::Probes probes(locations);
  Facts facts;
  facts.os_version = [] { return tls::os_version(); };
  facts.tls_version = [probes] {
    const auto installed = probes.install();
    return installed ? installed->version : std::string();
  };
  facts.camera_state = [host = camera_device::host_of(app)] {
    // Any state but active is told as installed but off.
    const bool on = vcam_core::camera_status(5000, *host) == vcam_core::CamState::active;
    return std::string(camera_device::camera_state_text(on ? camera_device::CameraState::On
                                                           : camera_device::CameraState::InstalledOff));
  };
  facts.live = [probes] { return std::string(tls::live_word(probes)); };
  facts.fingerprint = [locations] { return tls::config_fingerprint(locations); };
  return facts;
}

boost::asio::awaitable<bool> send_diagnostic(shell::App& app, Pick pick, tls::flow::Seen seen, Facts facts) {
  auto gathering = guarded(app, [setup = app.try_state<tls::Setup>(), facts = std::move(facts)] {
    return gather(setup, facts);
  });
  auto gathered = co_await std::move(gathering);
  // If one fact ends abnormally, those already gathered are lost too, and the report goes out with
  // an empty `Diag`; the pick and the camera check are still in it.
  const Diag diag = gathered ? std::move(*gathered) : Diag{};
  auto posting = tls::post(app, std::string(tls::kDiagnosticPath), diagnose_body(diag, pick, seen));
  co_return co_await std::move(posting);
}

boost::asio::awaitable<FixResult> tls_fix(shell::App& app, Pick pick, Services services, Facts facts) {
  // Recorded before the flow hears `Fixing`, so a flow that reacts to that action finds the new
  // pick. The stored text is the JSON word, "ai" for `Pick::Ai`.
  if (const auto setup = app.try_state<tls::Setup>())
    *setup->pick.lock() = std::string(json::to_value(pick).if_string()->view());
  tell_flow(app, tls::flow::Fixing{});
  const auto step = fix_step(pick);
  services.step(step, Status::Active, "Checking again");
  // Capturing `services` by reference works because it lives in this coroutine's frame, which
  // stays suspended until the check ends.
  auto checking = guarded(app, [pick, &services] {
    // Sampled before any rerun pushes something, and this is the sample the diagnostic carries.
    // For the other picks it does not decide the outcome: a gift check passes when its rerun
    // works, even if this sample saw no frames.
    const auto seen = camera_seen(services);
    switch (pick) {
      case Pick::Camera: return std::pair{seen.working(), seen};
      case Pick::Ai: return std::pair{run_test(services, TestKind::Ai).working(), seen};
      case Pick::Gift: return std::pair{run_test(services, TestKind::Gift).working(), seen};
      case Pick::Battle: return std::pair{run_test(services, TestKind::Battle).working(), seen};
      // Sound has no test to rerun, so this pick fails and leads to a diagnostic.
      case Pick::Sound: break;
    }
    return std::pair{false, seen};
  });
  const auto checked = co_await std::move(checking);
  const auto [passed, seen] = checked.value_or(std::pair{false, tls::flow::Seen{}});
  FixResult result{passed, false};
  if (passed) {
    services.step(step, Status::Done, "Working");
  } else {
    // Posted before the final step is reported, because the step's text depends on whether the
    // post was accepted.
    auto sending = send_diagnostic(app, pick, seen, std::move(facts));
    result.reported = co_await std::move(sending);
    services.step(step, Status::Failed, result.reported ? "Help is on the way" : "Could not send the report");
  }
  // Sent last, so the flow hears `Fixed` after the final step report.
  tell_flow(app, tls::flow::Fixed{result.ok, result.reported});
  co_return result;
}

// Not a coroutine itself: the services and facts are built at the call and moved into the
// awaitable, while the check starts when that is awaited.
boost::asio::awaitable<FixResult> tls_fix(shell::App& app, Pick pick) {
  return tls_fix(app, pick, studio_services(app), studio_facts(app));
}

boost::asio::awaitable<TestResult> tls_test(shell::App& app, TestKind kind, Services services) {
  auto testing = guarded(app, [kind, &services] { return run_test(services, kind); });
  const auto result = co_await std::move(testing);
  // With `pushed` and `skipped` both false, `working()` is false for this fallback.
  co_return result.value_or(TestResult{kind, false, false, std::nullopt, false});
}

boost::asio::awaitable<TestResult> tls_test(shell::App& app, TestKind kind) {
  return tls_test(app, kind, studio_services(app));
}

}  // namespace tls_test
