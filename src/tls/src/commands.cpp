/*
 * Starts, feeds and stops the set-up flow, which runs on its own "tls-setup" thread. `setup_start`
 * loads any saved record, fills the shared `Setup` state and then spawns the thread;
 * `setup_action` passes user actions to it, and `stop_setup` ends it. A filled `sender` means that
 * a flow is running, so the thread empties it as its last act.
 */
#include "tls/commands.hpp"

#include "base/catch_panic.hpp"
#include "base/files.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"
#include "shell/app.hpp"
#include "tls/flow.hpp"

namespace tls {
namespace {

// A clock set before 1970 gives 0; cast to unsigned, -1 ms would turn into 2^128 - 1.
unsigned __int128 now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<unsigned __int128>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The phase a resumed set-up begins in: an interrupted edit or fix check is
// redone from the beginning.
flow::Phase resumed_phase(flow::Phase saved) {
  switch (saved) {
    case flow::Phase::Apply:
    case flow::Phase::Fix:
    case flow::Phase::Done: return flow::Phase::Detect;
    default: return saved;
  }
}

}  // namespace

std::optional<Resume> read_resume(const shell::App& app) {
  const auto path = resume_path(app);
  if (!path) return std::nullopt;
  const auto text = base::read_file(*path);
  if (!text) return std::nullopt;
  auto record = resume_from_text(*text);
  if (!record || record->phase == flow::Phase::Done) return std::nullopt;
  return record;
}

Locations studio_locations(const shell::App& app) {
  Locations locations = Locations::from_environment();
  if (const auto setup = app.try_state<Setup>()) locations.program = setup->program;
  return locations;
}

flow::Phase setup_start(shell::App& app, CameraCheck camera, Locations locations) {
  const auto setup = app.try_state<Setup>();
  if (!setup) base::panic("the set-up state is not registered");
  // Held until return, so two calls cannot both find it empty and start two flows.
  const auto sender = setup->sender.lock();
  if (*sender) return setup->phase.lock()->value_or(flow::Phase::Detect);

  const auto saved = read_resume(app);
  const flow::Phase start = saved ? resumed_phase(saved->phase) : flow::Phase::Detect;
  *setup->started.lock() = saved ? saved->startedMs : now_ms();
  *setup->pick.lock() = saved ? saved->pick : std::nullopt;
  setup->steps.lock()->clear();
  *setup->phase.lock() = start;

  auto [actions, receiver] = action_channel();
  *sender = std::move(actions);
  const auto running = setup->flow_thread.lock();
  if (running->thread.joinable()) running->thread.join();  // its flow has ended: the sender was cleared
  // A stop request cannot be withdrawn, so a new flow needs a new source.
  running->stop = std::stop_source();
  auto body = [&app, setup, receiver = std::make_shared<ActionReceiver>(std::move(receiver)),
               camera = std::move(camera), locations = std::move(locations), start, stop = running->stop.get_token()] {
    (void)base::catch_panic([&] {
      // A panic in here ends only the flow: `sender` is still cleared below, without which later
      // calls to `setup_start` would take the flow as running.
      const RealHost host(app, std::move(*receiver), camera, locations, stop);
      (void)flow::run(host, start, stop);
    });
    *setup->sender.lock() = std::nullopt;
  };
  auto thread = base::spawn_thread("tls-setup", std::move(body));
  if (!thread) base::panic("failed to spawn thread");
  running->thread = std::move(*thread);
  return start;
}

bool setup_action(shell::App& app, flow::Action action) {
  const auto setup = app.try_state<Setup>();
  return setup && setup->send(std::move(action));
}

void stop_setup(shell::App& app) {
  const auto setup = app.try_state<Setup>();
  if (!setup) return;
  Setup::FlowThread running;
  {
    // Moved out under the lock and joined after its release, so nobody is blocked on `flow_thread`
    // while the flow winds down; a second call finds no thread to join.
    auto held = setup->flow_thread.lock();
    running = std::move(*held);
  }
  running.stop.request_stop();
  if (running.thread.joinable()) running.thread.join();
}

}  // namespace tls
