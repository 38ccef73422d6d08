#pragma once
// How the runner reaches keypads: a backend that lists and opens HID devices,
// and one open device. The real backend sits on hidapi (hidapi_backend.hpp);
// tests use the fake (fake_hid.hpp).
//
// Thread rule: a backend and the devices it opened are used by one thread,
// the one that owns the backend.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace streamdeck::hid {

enum class ErrorKind { NotConnected, PermissionDenied, Other };

struct Error {
  ErrorKind kind;
  std::string text;

  friend bool operator==(const Error&, const Error&) = default;
};

// The texts of the two ways a keypad is not there.
inline constexpr char kNotPresentText[] = "deck not present";  // gone before it was opened
inline constexpr char kRemovedText[] = "deck removed";         // gone while open

inline Error not_present() { return {ErrorKind::NotConnected, kNotPresentText}; }
inline Error removed() { return {ErrorKind::NotConnected, kRemovedText}; }

// One HID device seen by `enumerate` and handed back to `open`. `path` tells
// apart several devices of one model. Two infos name the same device when all
// three fields are equal.
struct DeviceInfo {
  std::string path;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;

  friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

// One open device; dropping it closes it. Once the device is gone every call
// fails with `removed()` until it is dropped.
class HidDevice {
 public:
  virtual ~HidDevice() = default;

  // Sends an output report; its first byte is the report id.
  virtual std::expected<void, Error> write(std::span<const std::uint8_t> report) = 0;
  // Waits up to `timeout_ms` for one input report and copies as much of it as
  // fits into `buffer`; 0 when none came.
  virtual std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer, std::uint32_t timeout_ms) = 0;
  // Sends a feature report; its first byte is the report id.
  virtual std::expected<void, Error> send_feature(std::span<const std::uint8_t> report) = 0;
  // Asks for the feature report whose id is `buffer`'s first byte, offering
  // the whole buffer; gives the bytes received, counting the report id.
  virtual std::expected<std::size_t, Error> get_feature(std::span<std::uint8_t> buffer) = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;

  // Appends every present device of `vendor_id` to `devices`.
  virtual std::expected<void, Error> enumerate(std::uint16_t vendor_id, std::vector<DeviceInfo>& devices) = 0;
  // Opens the device `info` names; `not_present()` when it is not there.
  virtual std::expected<std::unique_ptr<HidDevice>, Error> open(const DeviceInfo& info) = 0;
  // Whether a USB device is plugged in that the system cannot read as HID.
  virtual bool unreadable_usb() = 0;
};

}  // namespace streamdeck::hid
