/*
 * Plays the part of HID keypads in memory. The backend keeps the list of keypads, and open() hands
 * out a device that shares ownership of its keypad, so both the test and the code under test work
 * on the same queues and logs. Each keypad has its own mutex; where the backend's is needed too,
 * it is taken first, and new code has to keep that order to avoid a deadlock. A condition variable
 * wakes a waiting read when input arrives or the keypad is removed.
 */
#include "streamdeck/testing/fake_hid.hpp"

#include <algorithm>
#include <chrono>

namespace streamdeck::testing {

void FakeKeypad::push_input(Report report) {
  {
    std::lock_guard lock(mutex_);
    input_.push_back(std::move(report));
  }
  // Notified after the lock is released, so the woken reader does not run straight into a held
  // mutex.
  input_came_.notify_all();
}

void FakeKeypad::answer_feature(std::uint8_t id, Report answer) {
  std::lock_guard lock(mutex_);
  feature_answers_[id] = std::move(answer);
}

void FakeKeypad::fail(Call call, std::optional<hid::Error> error) {
  std::lock_guard lock(mutex_);
  if (error)
    failures_.insert_or_assign(call, std::move(*error));
  else
    failures_.erase(call);
}

void FakeKeypad::remove() {
  {
    std::lock_guard lock(mutex_);
    // Changed under the mutex because a waiting read tests it in its predicate; a bare write could
    // slip between that test and the wait, and the wake-up would be lost.
    present_ = false;
  }
  input_came_.notify_all();
}

// Hands back a copy, so a test can look through it while the code under test goes on writing.
std::vector<Report> FakeKeypad::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

std::vector<Report> FakeKeypad::features() const {
  std::lock_guard lock(mutex_);
  return features_;
}

int FakeKeypad::opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

int FakeKeypad::open_now() const {
  std::lock_guard lock(mutex_);
  return open_now_;
}

// An open handle on a keypad. It holds no state of its own, so two handles on one keypad take
// reports from the same queue and write to the same log.
class FakeDevice final : public hid::HidDevice {
 public:
  explicit FakeDevice(std::shared_ptr<FakeKeypad> keypad) : keypad_(std::move(keypad)) {}
  ~FakeDevice() override {
    // The guard is released at the end of this body, before the keypad_ member lets go, so the
    // mutex still exists even when this handle is the last owner.
    std::lock_guard lock(keypad_->mutex_);
    --keypad_->open_now_;
  }
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;

  std::expected<void, hid::Error> write(std::span<const std::uint8_t> report) override {
    std::lock_guard lock(keypad_->mutex_);
    if (auto failed = failure(Call::write)) return std::unexpected(*failed);
    keypad_->written_.emplace_back(report.begin(), report.end());
    return {};
  }

  std::expected<std::size_t, hid::Error> read(std::span<std::uint8_t> buffer, std::uint32_t timeout_ms) override {
    std::unique_lock lock(keypad_->mutex_);
    // The wait gives up the mutex, so a test can push input or remove the keypad meanwhile. An
    // injected read error is looked at afterwards: with an empty queue it comes back once the
    // timeout has passed.
    keypad_->input_came_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                  [&] { return !keypad_->input_.empty() || !keypad_->present_; });
    // Tested before the queue, so reports still queued when the keypad is removed are not
    // delivered.
    if (auto failed = failure(Call::read)) return std::unexpected(*failed);
    // A timeout is not an error: it gives a count of 0.
    if (keypad_->input_.empty()) return 0;
    const Report report = std::move(keypad_->input_.front());
    keypad_->input_.erase(keypad_->input_.begin());
    // One read takes one whole report off the queue. A 512-byte report read into 8 bytes returns
    // 8, and the other 504 are gone.
    const std::size_t count = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), count, buffer.begin());
    return count;
  }

  std::expected<void, hid::Error> send_feature(std::span<const std::uint8_t> report) override {
    std::lock_guard lock(keypad_->mutex_);
    if (auto failed = failure(Call::send_feature)) return std::unexpected(*failed);
    keypad_->features_.emplace_back(report.begin(), report.end());
    return {};
  }

  std::expected<std::size_t, hid::Error> get_feature(std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(keypad_->mutex_);
    if (auto failed = failure(Call::get_feature)) return std::unexpected(*failed);
    if (buffer.empty()) return 0;
    // Byte 0 carries the wanted report id in and is then overwritten by the answer's own first
    // byte.
    const auto answer = keypad_->feature_answers_.find(buffer[0]);
    if (answer == keypad_->feature_answers_.end()) return std::unexpected(hid::Error{hid::ErrorKind::Other, "no such feature report"});
    const std::size_t count = std::min(answer->second.size(), buffer.size());
    std::copy_n(answer->second.begin(), count, buffer.begin());
    return count;
  }

 private:
  // With the keypad's lock held.
  std::optional<hid::Error> failure(Call call) const {
    // Removal comes before injected errors, so an unplugged keypad reports itself removed whatever
    // the test has set.
    if (!keypad_->present_) return hid::removed();
    const auto injected = keypad_->failures_.find(call);
    if (injected != keypad_->failures_.end()) return injected->second;
    return std::nullopt;
  }

  std::shared_ptr<FakeKeypad> keypad_;
};

FakeBackend::FakeBackend() : state_(std::make_shared<State>()) {}

std::shared_ptr<FakeKeypad> FakeBackend::attach(hid::DeviceInfo info) {
  auto keypad = std::make_shared<FakeKeypad>(std::move(info));
  std::lock_guard lock(state_->mutex);
  state_->keypads.push_back(keypad);
  return keypad;
}

void FakeBackend::fail_enumerate(std::optional<hid::Error> error) {
  std::lock_guard lock(state_->mutex);
  state_->enumerate_error = std::move(error);
}

void FakeBackend::set_unreadable_usb(bool unreadable) {
  std::lock_guard lock(state_->mutex);
  state_->unreadable_usb = unreadable;
}

std::expected<void, hid::Error> FakeBackend::enumerate(std::uint16_t vendor_id, std::vector<hid::DeviceInfo>& devices) {
  std::lock_guard lock(state_->mutex);
  for (const auto& keypad : state_->keypads) {
    std::lock_guard keypad_lock(keypad->mutex_);
    // Matches are appended to what the caller's vector already holds.
    if (keypad->present_ && keypad->info_.vendor_id == vendor_id) devices.push_back(keypad->info_);
  }
  if (state_->enumerate_error) return std::unexpected(*state_->enumerate_error);
  return {};
}

std::expected<std::unique_ptr<hid::HidDevice>, hid::Error> FakeBackend::open(const hid::DeviceInfo& info) {
  std::lock_guard lock(state_->mutex);
  for (const auto& keypad : state_->keypads) {
    std::lock_guard keypad_lock(keypad->mutex_);
    // Two attached keypads with equal identities cannot be told apart here: the first one present
    // is opened.
    if (!keypad->present_ || keypad->info_ != info) continue;
    if (const auto injected = keypad->failures_.find(Call::open); injected != keypad->failures_.end())
      return std::unexpected(injected->second);
    // Counted after the injected error is ruled out, so failed opens do not show. The device's
    // destructor takes open_now_ back down, while opens_ only grows.
    ++keypad->opens_;
    ++keypad->open_now_;
    return std::make_unique<FakeDevice>(keypad);
  }
  return std::unexpected(hid::not_present());
}

bool FakeBackend::unreadable_usb() {
  std::lock_guard lock(state_->mutex);
  return state_->unreadable_usb;
}

}  // namespace streamdeck::testing
