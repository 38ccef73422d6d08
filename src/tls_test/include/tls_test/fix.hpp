#pragma once
// The fix check: the user says something does not work in LIVE Zovuzo; the
// check tries it again and, when it still fails, posts a diagnostic of the
// set-up to support. And the two commands that run tests and fix checks.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "json/value.hpp"
#include "tls/kind.hpp"
#include "tls/setup.hpp"
#include "tls_test/run.hpp"

namespace tls_test {

// What the diagnostic tells beyond the pick and the camera check.
struct Diag {
  tls::StepLog steps;
  std::string os_version;
  std::string tls_version;  // empty when it cannot be read
  std::optional<tls::flow::Phase> phase;
  std::optional<tls::Kind> kind;  // the recorded failure kind of every failed step
  std::string camera_state;       // "on" or "installed_off"
  std::string mic;
  std::string live;
  std::vector<std::string> fingerprint;
};

json::Value diagnose_body(const Diag& diag, Pick pick, const tls::flow::Seen& seen);

// The machine's facts the diagnostic gathers (the studio's own are
// `studio_facts`). Each may block.
struct Facts {
  std::function<std::string()> os_version;
  std::function<std::string()> tls_version;
  std::function<std::string()> camera_state;
  std::function<std::string()> live;
  std::function<std::vector<std::string>()> fingerprint;
};
Facts studio_facts(shell::App& app);

// Gathers the diagnostic (on the blocking pool) and posts it; true when the
// web service accepted it.
boost::asio::awaitable<bool> send_diagnostic(shell::App& app, Pick pick, tls::flow::Seen seen, Facts facts);

// The fix check of `pick`: records the pick, tells a running flow `fixing`,
// checks on the blocking pool, posts the diagnostic when the check fails, and
// tells the flow `fixed`. A check that ends abnormally counts as failed with
// an empty camera check.
boost::asio::awaitable<FixResult> tls_fix(shell::App& app, Pick pick, Services services, Facts facts);
boost::asio::awaitable<FixResult> tls_fix(shell::App& app, Pick pick);

// The test command: `run_test` on the blocking pool; a worker that ends
// abnormally answers the kind with nothing pushed.
boost::asio::awaitable<TestResult> tls_test(shell::App& app, TestKind kind, Services services);
boost::asio::awaitable<TestResult> tls_test(shell::App& app, TestKind kind);

}  // namespace tls_test
