#pragma once
// What the studio knows about each keypad model, as data and byte formats:
// which USB device is which model, how its input reports name the pressed
// keys, and the feature and image reports it expects. Nothing here does any
// input or output.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "streamdeck/face_encoding.hpp"

namespace streamdeck {

// The vendor id of every keypad.
inline constexpr std::uint16_t kVendorId = 0x0FD9;

// The fixed properties of one model.
struct Model {
  std::uint16_t product_id;
  std::string_view name;  // what the deck status and the connection line carry
  std::uint8_t keys;      // keys the studio drives
  std::uint8_t generation;
  std::optional<FaceSpec> face;  // none: the model has no key images (the pedal)
  // The page layout the runner uses.
  std::uint8_t source_slots;
  std::uint8_t back_key;
  std::uint8_t next_key;
};

// How one key's image is cut into output reports. `key` is the key number
// the reports carry, which is not always the key's own number.
struct ImagePlan {
  std::uint8_t key;
  std::size_t payload;  // image bytes per report
  std::size_t header_length;
  std::size_t report_length;
};

// One of the 17 models. The numbering 0 to 16 is fixed: every per-model
// table is indexed by it.
class Kind {
 public:
  static constexpr std::uint8_t kCount = 17;

  // The kind of a USB device, when it is a keypad the studio knows.
  static std::optional<Kind> from_ids(std::uint16_t vendor, std::uint16_t product);
  // The kind numbered `number` (0 to 16).
  static std::optional<Kind> from_number(std::uint8_t number);

  std::uint8_t number() const { return number_; }
  const Model& model() const;
  std::uint8_t generation() const { return model().generation; }

  // The pressed keys as a bit mask (bit i: key i is down), or none when the
  // report is not a key report. A short report gives the keys it reaches.
  std::optional<std::uint64_t> parse_keys(std::span<const std::uint8_t> report) const;

  // The feature report that resets the keypad.
  std::vector<std::uint8_t> reset_report() const;
  // The feature report that sets the backlight; above 100 percent is sent as 100.
  std::vector<std::uint8_t> brightness_report(std::uint8_t percent) const;

  // How key `key`'s image of `image_size` encoded bytes is cut into reports;
  // none for a model without key images. Kind 0 sends its keys mirrored
  // column by column and each image in two halves: both are decided here.
  std::optional<ImagePlan> image_plan(std::uint8_t key, std::size_t image_size) const;
  // The image output reports for one key in the order they are written,
  // carrying exactly the key number and lengths given (see `image_plan`).
  // An empty image gives none.
  std::vector<std::vector<std::uint8_t>> image_reports(std::uint8_t key, std::span<const std::uint8_t> image,
                                                       std::size_t payload, std::size_t header_length,
                                                       std::size_t report_length) const;

  friend bool operator==(Kind, Kind) = default;

 private:
  explicit Kind(std::uint8_t number) : number_(number) {}
  std::uint8_t number_;
};

// The printable text of a feature report's payload: bytes up to the first 0,
// keeping only 0x20 to 0x7E.
std::string report_string(std::span<const std::uint8_t> bytes);

// The text feature reports of generation 2 keypads, read with a get-feature
// request into a 32-byte buffer whose first byte is the report id.
struct TextReport {
  std::uint8_t id;
  std::size_t text_start;
};
inline constexpr TextReport kSerialReport{0x06, 2};
inline constexpr TextReport kFirmwareReport{0x05, 6};
inline constexpr std::size_t kTextReportLength = 32;

// The text of a text feature report: from its start up to the `received`
// bytes the keypad returned; empty when fewer came back than the start, or
// more than the buffer holds.
std::string text_report(TextReport report, std::span<const std::uint8_t> buffer, std::size_t received);

}  // namespace streamdeck
