#pragma once
// Pretend keypads for tests: scripted devices with identities, each with a
// queue of input reports, a log of the reports written to it, answers to
// get-feature requests, errors to inject, and removal.
//
// A FakeBackend is a handle: copies share the same keypads, so a test keeps
// one copy and gives another to the code under test. Keypads may be driven
// from the test's thread while that code runs on its own.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "streamdeck/hid.hpp"

namespace streamdeck::testing {

using Report = std::vector<std::uint8_t>;

// The device calls an error can be injected into.
enum class Call { open, read, write, send_feature, get_feature };

class FakeKeypad {
 public:
  explicit FakeKeypad(hid::DeviceInfo info) : info_(std::move(info)) {}

  const hid::DeviceInfo& info() const { return info_; }

  // Queues an input report for `read`.
  void push_input(Report report);
  // The answer to a get-feature request for report id `id` (its first byte
  // should be `id`, as a keypad's is). A report id without an answer fails
  // with an Other error.
  void answer_feature(std::uint8_t id, Report answer);
  // Every later `call` fails with `error`, until it is given none.
  void fail(Call call, std::optional<hid::Error> error);
  // Unplugs the keypad: it is no longer listed, opening it gives "deck not
  // present", and its open devices fail every call with "deck removed".
  void remove();

  std::vector<Report> written() const;   // output reports, in order
  std::vector<Report> features() const;  // feature reports sent, in order
  int opens() const;                     // successful opens so far
  int open_now() const;                  // devices not yet dropped

 private:
  friend class FakeBackend;
  friend class FakeDevice;

  hid::DeviceInfo info_;
  mutable std::mutex mutex_;
  std::condition_variable input_came_;
  std::vector<Report> input_;
  std::vector<Report> written_;
  std::vector<Report> features_;
  std::map<std::uint8_t, Report> feature_answers_;
  std::map<Call, hid::Error> failures_;
  bool present_ = true;
  int opens_ = 0;
  int open_now_ = 0;
};

class FakeBackend final : public hid::HidBackend {
 public:
  FakeBackend();

  // Plugs in a keypad, listed after those already there.
  std::shared_ptr<FakeKeypad> attach(hid::DeviceInfo info);
  // `enumerate` lists what it finds and then fails with `error`.
  void fail_enumerate(std::optional<hid::Error> error);
  void set_unreadable_usb(bool unreadable);

  std::expected<void, hid::Error> enumerate(std::uint16_t vendor_id, std::vector<hid::DeviceInfo>& devices) override;
  std::expected<std::unique_ptr<hid::HidDevice>, hid::Error> open(const hid::DeviceInfo& info) override;
  bool unreadable_usb() override;

 private:
  struct State {
    std::mutex mutex;
    std::vector<std::shared_ptr<FakeKeypad>> keypads;
    std::optional<hid::Error> enumerate_error;
    bool unreadable_usb = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace streamdeck::testing
