/*
 * Starts and ends the one running link. follow_with() and end_at_exit() take FOLLOW first and
 * LINK.mutex second; keep that order. Ending has two steps: take_down() empties the slot and
 * signals everything to stop under LINK.mutex, then join() waits for the threads after that lock
 * is released, so other callers are not held up by the wait.
 */
#include "stagelink/service.hpp"

#include "base/thread.hpp"
#include "profile/profile.hpp"
#include "show_link/rendezvous/noise/identity.hpp"
#include "stagelink/events.hpp"

namespace stagelink {

constinit LinkSlot LINK;
constinit SceneSlot SCENE;

namespace {

using show_link::rendezvous::noise::Identity;

// One follow at a time, so that a stopped link's threads are joined before
// the next start.
std::mutex FOLLOW;
bool closed = false;  // guarded by FOLLOW: the exit ended the link for good

// A stored secret that does not give an identity is treated like a missing one: a new identity is
// made and written over it.
Identity identity(Secrets& secrets) {
  if (const auto stored = secrets.get(kIdentityAccount))
    if (auto known = Identity::from_secret(*stored)) return *known;
  Identity made = Identity::generate();
  // A failure to store is ignored: this identity serves this run.
  (void)secrets.set(kIdentityAccount, made.secret);
  return made;
}

Running start(StartDeps deps) {
  auto finder = std::make_shared<FinderSlot>();
  // Without a browser the slot stays empty and the link still starts; it then depends on its other
  // targets.
  if (auto browser = deps.browse()) finder->browser.emplace(std::move(*browser));

  const Identity me = identity(*deps.secrets);
  auto stage_key = std::make_shared<StageKeySlot>();
  stage_key->key = deps.secrets->get(kStageKeyAccount);

  auto client = show_link::driver::Client::start({.hello = deps.hello,
                                                   .targets = deps.targets(deps.path, finder, stage_key),
                                                   .identity = me,
                                                   .pinned = stage_key->key,
                                                   .timings = deps.timings});
  auto events = std::make_shared<show_link::driver::Events>(client.take_events());

  auto link = std::make_shared<Link>();
  link->path = deps.path;
  link->stage_key = stage_key;
  link->finder = finder;
  link->clock = deps.clock;
  link->sound_port = deps.sound_port;
  link->show = deps.show;
  link->client.emplace(std::move(client));

  (*deps.emit)("stage-link://status", status_payload(LinkState::Finding, ""));

  std::thread pump_thread;
  auto started = base::spawn_thread("stagelink-pump", [link, secrets = deps.secrets, emit = deps.emit, events] {
    pump(link, secrets, emit, std::move(*events));
  });
  // If the thread could not start, pump_thread stays empty, which is why join() tests joinable().
  if (started) pump_thread = std::move(*started);
  return Running{.link = std::move(link), .finder = std::move(finder), .emit = deps.emit, .pump = std::move(pump_thread)};
}

// A link taken down under `LINK`, with what is left to join outside it.
struct Ended {
  Running running;
  std::optional<show_link::driver::Client> client;
};

// Takes the running link out and ends it. `tell`: the Stage is asked to stop
// its sound and the front end hears "off" (a stop, not the exit).
std::optional<Ended> take_down(bool tell) {
  std::lock_guard lock(LINK.mutex);
  if (!LINK.running) return std::nullopt;
  Ended ended{.running = std::move(*LINK.running), .client = std::nullopt};
  // Emptied at once, so that callers see no running link and a second take_down() finds nothing to
  // do.
  LINK.running.reset();
  Link& link = *ended.running.link;
  link.stopping.request_stop();
  // Must run before the client is taken out below, because the quiet message goes through
  // link.client.
  quiet_stage(link, tell);
  link.connected.store(false);
  {
    std::lock_guard client_lock(link.client_mutex);
    // Later sends through a kept Link pointer now find no client and report that it is not
    // connected.
    ended.client = std::exchange(link.client, std::nullopt);
  }
  if (ended.client) ended.client->stop();
  std::optional<show_link::advertise::Browser> browser;
  {
    std::lock_guard finder_lock(ended.running.finder->mutex);
    if (ended.running.finder->browser) browser.emplace(std::move(*ended.running.finder->browser));
    ended.running.finder->browser.reset();
  }
  if (browser) std::move(*browser).stop();
  if (tell) (*ended.running.emit)("stage-link://status", status_payload(LinkState::Off, ""));
  return ended;
}

void join(Ended ended) {
  // The pump goes first: while it runs it may still handle a disconnect and add a thread to
  // ended_sound. Collecting the list earlier would miss that thread.
  if (ended.running.pump.joinable()) ended.running.pump.join();
  if (ended.client) ended.client->join();
  Link& link = *ended.running.link;
  std::vector<std::thread> sound;
  {
    std::lock_guard lock(link.sound_mutex);
    sound = std::exchange(link.ended_sound, {});
  }
  for (std::thread& thread : sound) thread.join();
}

}  // namespace

std::shared_ptr<Link> running_link() {
  std::lock_guard lock(LINK.mutex);
  return LINK.running ? LINK.running->link : nullptr;
}

show_link::msg::Hello studio_hello() {
  return {.v = 1, .app = "studio", .ver = "0.1.0", .name = profile::instance_name(), .caps = {}};
}

void follow_with(bool signed_in, const std::function<StartDeps()>& deps) {
  std::lock_guard follow_lock(FOLLOW);
  if (!signed_in) {
    if (auto ended = take_down(true)) join(std::move(*ended));
    return;
  }
  // Tested under FOLLOW, so a sign-in that was waiting during the exit cannot start a new link.
  if (closed) return;
  std::lock_guard lock(LINK.mutex);
  // A repeated sign-in keeps the running link. LINK.mutex is held during the whole start, so deps
  // and its emit function must not call running_link().
  if (!LINK.running) LINK.running.emplace(start(deps()));
}

void end_at_exit() {
  std::lock_guard follow_lock(FOLLOW);
  closed = true;
  if (auto ended = take_down(false)) join(std::move(*ended));
}

}  // namespace stagelink
