// The runner's loop, its scan and connect, its status and its stop.
#include "streamdeck/runner.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>

#include "base/log.hpp"

namespace streamdeck {
namespace {

// Empty hooks stand for "nothing around": they do nothing and answer none.
Hooks completed(Hooks hooks) {
  // The rest of the runner calls its hooks without testing them, so a hook added to Hooks needs a
  // default here too.
  if (!hooks.emit_status) hooks.emit_status = [](const DeckStatus&) {};
  if (!hooks.play_video) hooks.play_video = [](const std::string&, bool) {};
  if (!hooks.stop_video) hooks.stop_video = [] {};
  if (!hooks.ticks) hooks.ticks = [] { return std::uint64_t{0}; };
  if (!hooks.poster) hooks.poster = [](const std::string&) { return std::optional<std::vector<std::uint8_t>>{}; };
  if (!hooks.unkeyed) hooks.unkeyed = [](const std::filesystem::path&) { return false; };
  if (!hooks.switch_source) hooks.switch_source = [](const std::string&) { return false; };
  // An empty optional here would make scan() report busy on each try; a guard without a lock lets
  // it connect.
  if (!hooks.lock) hooks.lock = [] { return std::optional<DeckLockGuard>(DeckLockGuard::without_lock()); };
  if (!hooks.thumbs) hooks.thumbs = [](std::uint64_t) { return std::optional<Thumbs>{}; };
  if (!hooks.lookup_trigger) hooks.lookup_trigger = [](const std::string&) { return std::optional<pages::Offer>{}; };
  if (!hooks.fire_trigger) hooks.fire_trigger = [](const std::string&) { return false; };
  if (!hooks.live_key_on) hooks.live_key_on = [](const std::string&) { return false; };
  if (!hooks.other_app_running) hooks.other_app_running = [] { return false; };
  if (!hooks.emit_page) hooks.emit_page = [](std::size_t) {};
  return hooks;
}

// A text report of a generation 2 keypad; empty when the read fails.
std::string read_text(streamdeck::hid::HidDevice& device, TextReport report) {
  // Request and answer share the buffer: byte 0 names the wanted report on the way in, and the
  // returned count tells text_report how much was filled.
  std::array<std::uint8_t, kTextReportLength> buffer{};
  buffer[0] = report.id;
  const auto received = device.get_feature(buffer);
  return received ? text_report(report, buffer, *received) : std::string();
}

}  // namespace

// Takes over the device and the deck lock together, so ending an Open gives up both. In this list
// `kind` and `device` name the parameters but `keys` names the member, which therefore has to be
// declared ahead of the per-key vectors it sizes. With 15 keys, `live` and `retry` start as 15
// times false.
Open::Open(Kind kind, std::unique_ptr<streamdeck::hid::HidDevice> device, DeckLockGuard deck_lock, base::Clock::Instant now)
    : kind(kind),
      device(std::move(device)),
      deck_lock(std::move(deck_lock)),
      keys(kind.model().keys),
      back_key(kind.model().back_key),
      next_key(kind.model().next_key),
      source_slots(kind.model().source_slots),
      flash_until(keys, 0),
      live(keys, false),
      drawn(keys),
      retry(keys, false),
      retry_at(now) {}

// A missing shared state or clock is replaced by one of the runner's own, so the loop uses both
// without testing.
Runner::Runner(RunnerParts parts)
    : hooks_(completed(std::move(parts.hooks))),
      shared_(parts.shared ? std::move(parts.shared) : std::make_shared<Guarded>()),
      backend_(std::move(parts.backend)),
      clock_(parts.clock ? std::move(parts.clock) : base::system_clock()),
      clip_id_(std::move(parts.clip_id)) {}

// With a keypad open, a turn is one drive(); without one it is a scan or a short sleep. The stop
// token is tested once a turn, so a stop takes effect when the current turn ends, and close() then
// runs on this same thread.
void Runner::run(std::stop_token stop) {
  base::Clock::Instant next_check = clock_->now();
  // Already due, so the first turn scans at once.
  base::Clock::Instant next_scan = next_check;
  while (!stop.stop_requested()) {
    // The next check counts from this one's start: the check asks the
    // system, and time it spends there must not push the next one back.
    if (const base::Clock::Instant now = clock_->now(); now >= next_check) {
      next_check = now + kStatusCheckEvery;
      check_other_app();
    }
    if (open_) {
      if (!drive()) {
        // The old keypad goes first: while it is held so is our deck lock,
        // and the rescan would take itself for another window.
        drop();
        scan();
        next_scan = clock_->now() + kScanEvery;
      }
    } else if (clock_->now() < next_scan) {
      (void)clock_->sleep_for(kIdleSleep, stop);
    } else {
      scan();
      // Counted from the scan's end, unlike the status check, so a slow scan is still followed by
      // a full pause.
      next_scan = clock_->now() + kScanEvery;
    }
  }
  close();
}

void Runner::check_other_app() {
  DeckStatus status;
  {
    std::lock_guard lock(shared_->lock);
    status = shared_->state.status;
  }
  // With no keypad listed the query is skipped and the answer is false, which also clears an
  // earlier true.
  const bool other = !status.devices.empty() && hooks_.other_app_running();
  if (other == status.otherApp) return;
  status.otherApp = other;
  set_status(status);
}

// Each early return publishes its reason through set_status(); only the last path fills open_.
void Runner::scan() {
  std::vector<streamdeck::hid::DeviceInfo> listed;
  (void)backend_->enumerate(kVendorId, listed);  // whatever was listed is used
  std::optional<streamdeck::hid::DeviceInfo> first;
  std::optional<Kind> first_kind;
  DeckStatus status;
  for (const streamdeck::hid::DeviceInfo& info : listed) {
    const auto kind = Kind::from_ids(info.vendor_id, info.product_id);
    if (!kind) continue;
    // An unknown product followed by known models A and B gives devices {A, B} and tries A; B is
    // not tried when A fails.
    if (!first) first = info, first_kind = kind;
    status.devices.emplace_back(kind->model().name);
  }
  if (!first) {
    if (backend_->unreadable_usb()) {
      status.state = "error";
      status.message = kUnreadableUsbText;
    } else {
      status.state = "none";
    }
    set_status(status);
    return;
  }

  {
    std::lock_guard lock(shared_->lock);
    // This status was built afresh, so the flag kept by check_other_app() has to be carried over
    // or the scan would lose it.
    status.otherApp = shared_->state.status.otherApp;
  }
  status.model = std::string(first_kind->model().name);
  // Taken before the device is opened, so a keypad in use by another window is left alone.
  auto deck_lock = hooks_.lock();
  if (!deck_lock) {
    status.state = "busy";
    status.message = kAnotherWindowText;
    set_status(status);
    return;
  }

  auto opened = backend_->open(*first);
  // Setting the brightness doubles as the test that the keypad answers. An open error lands in the
  // same variable, so one branch handles both failures.
  std::expected<void, streamdeck::hid::Error> lit =
      opened ? (*opened)->send_feature(first_kind->brightness_report(kBrightness))
             : std::expected<void, streamdeck::hid::Error>(std::unexpected(opened.error()));
  if (!lit) {
    opened = std::unexpected(lit.error());  // closes the device
    // Freed after the device is closed, so whoever gets the lock next does not find the keypad
    // still held here.
    deck_lock.reset();
    const bool refused = lit.error().kind == streamdeck::hid::ErrorKind::PermissionDenied;
    status.state = refused ? "busy" : "error";
    status.message = refused ? kAnotherAppText : kNoAnswerText;
    set_status(status);
    return;
  }

  std::string serial, firmware;
  // For other generations both strings stay empty, as they do after a failed read; neither stops
  // the connection.
  if (first_kind->generation() == 2) {
    serial = read_text(**opened, kSerialReport);
    firmware = read_text(**opened, kFirmwareReport);
  }
  base::log_info(
      fmt::format("stream deck connected: {} serial {} firmware {}", first_kind->model().name, serial, firmware));

  face_cache_.clear();
  open_.reset();
  open_.emplace(*first_kind, std::move(*opened), std::move(*deck_lock), clock_->now());
  status.state = "connected";
  set_status(status);
}

// Repeating an equal status emits nothing, so scans that keep finding the same state send one
// event. The hook runs after the lock is released, which lets it read the shared state itself.
void Runner::set_status(const DeckStatus& status) {
  {
    std::lock_guard lock(shared_->lock);
    if (shared_->state.status == status) return;
    shared_->state.status = status;
  }
  hooks_.emit_status(status);
}

void Runner::close() {
  if (!open_) return;
  Open& open = *open_;
  if (const auto& spec = open.kind.model().face) {
    // One image serves all keys: size * size * 3 zero bytes before encoding, so 72 px takes 15552.
    // An empty encoding skips the blanking.
    const std::vector<std::uint8_t> black =
        encode_face(*spec, face::Pixels(std::size_t{spec->size} * spec->size * 3, 0));
    const base::Clock::Instant began = clock_->now();
    bool writing = !black.empty();
    for (std::size_t key = 0; writing && key < open.keys; ++key) {
      const auto plan = open.kind.image_plan(static_cast<std::uint8_t>(key), black.size());
      if (!plan) break;
      for (const auto& report :
           open.kind.image_reports(plan->key, black, plan->payload, plan->header_length, plan->report_length)) {
        // The budget covers all keys together and is tested before each report. Clearing `writing`
        // is what ends the outer loop, as the break leaves only the inner one.
        if (clock_->now() - began >= kBlankingBudget || !open.device->write(report)) {
          writing = false;
          break;
        }
      }
    }
  }
  (void)open.device->send_feature(open.kind.reset_report());
  open_.reset();
}

}  // namespace streamdeck
