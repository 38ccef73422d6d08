#include "streamdeck/hidapi_backend.hpp"

#include <hidapi/hidapi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "hidraw_errors.hpp"

namespace streamdeck::hid {
namespace {

// hidapi's wide error text. Its texts are English words, errno texts and
// hidraw paths; any character beyond ASCII is shown as U+FFFD.
std::string text_of(const wchar_t* text) {
  if (text == nullptr) return "unknown hidapi error";
  std::string out;
  for (; *text != 0; ++text) {
    if (*text > 0 && *text < 0x80)
      out.push_back(static_cast<char>(*text));
    else
      out += "\uFFFD";
  }
  return out;
}

// hid_init once per process; its error text when it failed.
const std::optional<std::string>& init_failure() {
  static const std::optional<std::string> failure =
      hid_init() == 0 ? std::nullopt : std::optional(text_of(hid_error(nullptr)));
  return failure;
}

bool node_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The devices of `vendor_id` as hidapi lists them, freed when dropped.
class Listing {
 public:
  explicit Listing(std::uint16_t vendor_id) : first_(hid_enumerate(vendor_id, 0)) {}
  ~Listing() { hid_free_enumeration(first_); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  template <typename Visit>
  void each(Visit visit) const {
    for (const hid_device_info* at = first_; at != nullptr; at = at->next)
      if (at->path != nullptr) visit(DeviceInfo{at->path, at->vendor_id, at->product_id});
  }

 private:
  hid_device_info* first_;
};

class Device final : public HidDevice {
 public:
  Device(hid_device* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~Device() override { hid_close(handle_); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  std::expected<void, Error> write(std::span<const std::uint8_t> report) override {
    if (gone_) return std::unexpected(removed());
    errno = 0;
    if (hid_write(handle_, report.data(), report.size()) < 0) return std::unexpected(failure());
    return {};
  }

  std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer, std::uint32_t timeout_ms) override {
    if (gone_) return std::unexpected(removed());
    // The kernel's hidraw buffer queues the reports that came meanwhile.
    const int timeout = timeout_ms > INT_MAX ? INT_MAX : static_cast<int>(timeout_ms);
    errno = 0;
    const int got = hid_read_timeout(handle_, buffer.data(), buffer.size(), timeout);
    if (got < 0) return std::unexpected(failure());
    return static_cast<std::size_t>(got);
  }

  std::expected<void, Error> send_feature(std::span<const std::uint8_t> report) override {
    if (gone_) return std::unexpected(removed());
    errno = 0;
    if (hid_send_feature_report(handle_, report.data(), report.size()) < 0) return std::unexpected(failure());
    return {};
  }

  std::expected<std::size_t, Error> get_feature(std::span<std::uint8_t> buffer) override {
    if (gone_) return std::unexpected(removed());
    errno = 0;
    const int got = hid_get_feature_report(handle_, buffer.data(), buffer.size());
    if (got < 0) return std::unexpected(failure());
    return static_cast<std::size_t>(got);
  }

 private:
  // Called right after a failed call, while errno is still the call's.
  Error failure() {
    const int error = errno;
    if (hidraw::device_gone(error, node_exists(path_))) {
      gone_ = true;
      return removed();
    }
    return {ErrorKind::Other, text_of(hid_error(handle_))};
  }

  hid_device* handle_;
  std::string path_;
  bool gone_ = false;
};

class Backend final : public HidBackend {
 public:
  std::expected<void, Error> enumerate(std::uint16_t vendor_id, std::vector<DeviceInfo>& devices) override {
    if (const auto& failed = init_failure()) return std::unexpected(Error{ErrorKind::Other, *failed});
    Listing(vendor_id).each([&](DeviceInfo info) {
      if (info.vendor_id == vendor_id) devices.push_back(std::move(info));
    });
    return {};
  }

  std::expected<std::unique_ptr<HidDevice>, Error> open(const DeviceInfo& info) override {
    if (const auto& failed = init_failure()) return std::unexpected(Error{ErrorKind::Other, *failed});
    // Only a node listed now for exactly this keypad is opened, never a path
    // from anywhere else.
    bool listed = false;
    Listing(info.vendor_id).each([&](const DeviceInfo& present) { listed = listed || present == info; });
    if (!listed) return std::unexpected(not_present());
    errno = 0;
    hid_device* handle = hid_open_path(info.path.c_str());
    if (handle == nullptr) {
      const int error = errno;
      const int node = ::access(info.path.c_str(), R_OK | W_OK) == 0 ? 0 : errno;
      return std::unexpected(hidraw::open_error(error, node, text_of(hid_error(nullptr))));
    }
    return std::make_unique<Device>(handle, info.path);
  }

  // hidraw lists every HID device the kernel reads; a USB device it cannot
  // read is not told apart here.
  bool unreadable_usb() override { return false; }
};

}  // namespace

std::unique_ptr<HidBackend> make_hidapi_backend() { return std::make_unique<Backend>(); }

}  // namespace streamdeck::hid
