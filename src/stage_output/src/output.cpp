/*
 * Drives one renderer process at a time and keeps the state that callers may ask about. A start
 * goes through begin, which hands out a cycle number, and then launch or fail, which ignore a
 * number that is no longer current. stop and reset end the run and move the cycle on. The state
 * lives in a Shared block that the reader threads also hold. Launch, stop and restart take
 * launch_lock before state, so none of them sees another half done.
 */
#include "stage_output/output.hpp"

#include <chrono>
#include <thread>

#include "base/text.hpp"
#include "json/value.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "shared.hpp"

namespace stage_output {
namespace {

constexpr std::size_t kMessageChars = 160;

// Runs `change` under the state lock, then notifies when it says so.
template <typename Fn>
void change_and_notify(Shared& shared, Fn&& change) {
  bool changed;
  {
    std::lock_guard lock(shared.state);
    changed = change();
  }
  // Notifies only once the lock is gone: a callback that calls state() takes the same mutex, which
  // is not recursive.
  if (changed) shared.notify();
}

}  // namespace

std::string OutputState::to_json() const { return json::write(*this); }

Output::Output(std::filesystem::path assets_folder)
    : assets_folder_(std::move(assets_folder)), shared_(std::make_shared<Shared>()) {}

// stop detaches the run first, so a reader that reaches the end of its output finds no run, starts
// nothing new and can be joined.
Output::~Output() {
  stop();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(shared_->threads_lock);
    threads.swap(shared_->threads);
  }
  for (auto& thread : threads) thread.join();
}

void Output::on_change(std::function<void()> callback) {
  // notify reads the callback without a lock, so it has to be set before the first begin. A second
  // callback is ignored.
  std::call_once(shared_->callback_once, [&] { shared_->callback = std::move(callback); });
}

std::optional<std::uint64_t> Output::begin() {
  std::uint64_t cycle;
  {
    std::lock_guard lock(shared_->state);
    if (shared_->active) return std::nullopt;
    shared_->active = true;
    shared_->restarted = false;
    cycle = ++shared_->cycle;
    shared_->message.clear();
    shared_->download.reset();
    shared_->running = false;
    shared_->starting = true;
  }
  shared_->notify();
  return cycle;
}

void Output::launch(std::uint64_t cycle, Launch launch, std::string settings) {
  std::lock_guard launch_lock(shared_->launch_lock);
  {
    std::lock_guard lock(shared_->state);
    // The cycle number alone is not enough: fail clears active but leaves the number as it was.
    if (cycle != shared_->cycle || !shared_->active || shared_->run) return;
    // spawn reads both values from Shared, now and again for a restart, so they are stored first.
    shared_->launch = std::move(launch);
    shared_->last_settings = std::move(settings);
    shared_->download.reset();
    if (!spawn(shared_)) {
      shared_->active = false;
      shared_->message = kCouldNotStart;
      shared_->running = false;
      shared_->starting = false;
    }
  }
  // launch_lock is still held here, so the callback must not call launch, stop or reset.
  shared_->notify();
}

void Output::fail(std::uint64_t cycle, std::string_view text) {
  change_and_notify(*shared_, [&] {
    if (cycle != shared_->cycle) return false;
    shared_->active = false;
    shared_->message = base::printable_prefix(text, kMessageChars);
    shared_->download.reset();
    shared_->running = false;
    shared_->starting = false;
    return true;
  });
}

void Output::settings(const std::string& text) {
  change_and_notify(*shared_, [&] {
    if (!shared_->run || text == shared_->last_settings) return false;
    shared_->run->queue->send(Out{Out::Kind::Line, text});
    shared_->last_settings = text;
    shared_->message.clear();
    return true;
  });
}

bool Output::needs(const std::string& text) const {
  std::lock_guard lock(shared_->state);
  return shared_->run.has_value() && text != shared_->last_settings;
}

void Output::settings_failed(const std::string& text, std::string_view message) {
  change_and_notify(*shared_, [&] {
    // Remembering the failed text makes needs answer false until the text differs, so the same
    // failure is not repeated.
    shared_->last_settings = text;
    shared_->download.reset();
    shared_->message = base::printable_prefix(message, kMessageChars);
    return true;
  });
}

void Output::battle(std::string line) {
  std::lock_guard lock(shared_->state);
  // Sent and remembered under one lock, so a renderer being spawned gets the line either way, from
  // its first queue or from here.
  if (shared_->run) shared_->run->queue->send(Out{Out::Kind::Battle, line});
  shared_->last_battle = std::move(line);
}

std::optional<std::string> Output::last_battle() const {
  std::lock_guard lock(shared_->state);
  return shared_->last_battle;
}

void Output::now_playing(std::string line) {
  std::lock_guard lock(shared_->state);
  if (shared_->run) shared_->run->queue->send(Out{Out::Kind::Line, line});
  shared_->last_now_playing = std::move(line);
}

void Output::progress(std::uint64_t done, std::uint64_t total) {
  std::optional<std::uint8_t> value;
  // A finished download has no value, and neither has a total of 0, which keeps the division from
  // meeting 0. 1 of 3 gives 33.
  if (done < total) value = static_cast<std::uint8_t>(done * 100 / total);
  change_and_notify(*shared_, [&] {
    if (!shared_->active || shared_->download == value) return false;
    shared_->download = value;
    return true;
  });
}

OutputState Output::state() const {
  std::lock_guard lock(shared_->state);
  return OutputState{shared_->running, shared_->starting, shared_->download, shared_->message};
}

bool Output::active() const {
  std::lock_guard lock(shared_->state);
  return shared_->active;
}

bool Output::follow_begin() {
  std::lock_guard lock(shared_->state);
  if (shared_->following) {
    // Requests made during a pass collapse into one more pass: three follow_begin calls give true,
    // false, false, then follow_end gives true once and false the next time.
    shared_->follow_again = true;
    return false;
  }
  shared_->following = true;
  return true;
}

bool Output::follow_end() {
  std::lock_guard lock(shared_->state);
  const bool again = std::exchange(shared_->follow_again, false);
  shared_->following = again;
  return again;
}

void Output::stop() {
  using namespace std::chrono_literals;
  std::lock_guard launch_lock(shared_->launch_lock);
  std::optional<Run> run;
  {
    std::lock_guard lock(shared_->state);
    ++shared_->cycle;
    shared_->active = false;
    shared_->last_settings.clear();
    shared_->message.clear();
    shared_->download.reset();
    shared_->running = false;
    shared_->starting = false;
    // Detached before the quit line is sent, so the reader does not take the coming end for a
    // crash and restart.
    run.swap(shared_->run);
  }
  if (run) {
    run->queue->send(Out{Out::Kind::Quit, {}});
    // The state lock is free while the renderer gets its grace period.
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < deadline && !run->child.try_wait()) std::this_thread::sleep_for(20ms);
    end_run(*run);
  }
  shared_->notify();
}

void Output::reset() {
  {
    std::lock_guard lock(shared_->state);
    // stop alone keeps these two lines for the next renderer.
    shared_->last_battle.reset();
    shared_->last_now_playing.reset();
  }
  stop();
}

}  // namespace stage_output
