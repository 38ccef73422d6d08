/*
 * Holds the fixed facts of each supported keypad model and turns them into the bytes exchanged
 * with it. A Kind is an index into the table, made from USB ids or from a stored number, and its
 * methods branch on the model's generation and on kind 0's mirrored columns. For a key picture,
 * image_plan comes first: it gives the key number and the sizes that image_reports then needs to
 * cut the image into reports. Nothing here does any input or output; the functions only build or
 * read byte buffers.
 */
#include "streamdeck/kind.hpp"

#include <algorithm>
#include <array>

namespace streamdeck {
namespace {

constexpr FaceSpec kHalfTurn72{72, 0, 2, true};
constexpr FaceSpec kHalfTurn96{96, 0, 2, true};
constexpr FaceSpec kTransposedBmp80{80, 1, 1, false};

// Indexed by the kind's number.
constexpr std::array<Model, Kind::kCount> kModels{{
    {0x0060, "Stream Deck", 15, 1, FaceSpec{72, 0, 2, false}, 3, 13, 14},
    {0x006D, "Stream Deck", 15, 2, kHalfTurn72, 3, 13, 14},
    {0x0063, "Stream Deck Mini", 6, 1, kTransposedBmp80, 1, 4, 5},
    {0x006C, "Stream Deck XL", 32, 2, kHalfTurn96, 6, 30, 31},
    {0x008F, "Stream Deck XL", 32, 2, kHalfTurn96, 6, 30, 31},
    {0x0080, "Stream Deck MK.2", 15, 2, kHalfTurn72, 3, 13, 14},
    {0x00A5, "Stream Deck MK.2", 15, 2, kHalfTurn72, 3, 13, 14},
    {0x0090, "Stream Deck Mini", 6, 1, kTransposedBmp80, 1, 4, 5},
    {0x00B3, "Stream Deck Mini", 6, 1, kTransposedBmp80, 1, 4, 5},
    {0x009A, "Stream Deck Neo", 8, 2, kHalfTurn96, 2, 6, 7},
    {0x0086, "Stream Deck Pedal", 3, 2, std::nullopt, 0, 0, 2},
    {0x0084, "Stream Deck +", 8, 2, FaceSpec{120, 0, 0, true}, 2, 6, 7},
    {0x00C6, "Stream Deck + XL", 36, 2, FaceSpec{120, 2, 0, true}, 7, 34, 35},
    {0x00B8, "Stream Deck Mini Module", 6, 1, kTransposedBmp80, 1, 4, 5},
    {0x00B9, "Stream Deck Module", 15, 2, kHalfTurn72, 3, 13, 14},
    {0x00E4, "Stream Deck Module", 15, 2, kHalfTurn72, 3, 13, 14},
    {0x00BA, "Stream Deck XL Module", 32, 2, kHalfTurn96, 6, 30, 31},
}};

// Kind 0: the original 15-key model, which numbers its columns right to left.
constexpr std::uint8_t kMirroredKind = 0;
// Kinds 11 and 12 also report their dials and touch strip.
constexpr bool has_other_controls(std::uint8_t kind) { return kind == 11 || kind == 12; }

constexpr std::size_t kGen1FeatureLength = 17;
constexpr std::size_t kGen2FeatureLength = 32;

// Key k of a 5-column row, counted from the right as kind 0 does.
constexpr std::size_t mirrored_in_row(std::size_t k) { return k / 5 * 5 + (4 - k % 5); }

// `start` followed by zero bytes up to `length` in all.
std::vector<std::uint8_t> padded(std::initializer_list<std::uint8_t> start, std::size_t length) {
  // The larger of the two sizes is taken, so a start longer than `length` is kept whole and the
  // copy cannot overrun.
  std::vector<std::uint8_t> report(std::max(length, start.size()), 0);
  std::ranges::copy(start, report.begin());
  return report;
}

// Low byte first: 1016 is 0x03F8 and is written as F8 03. Bits above the lowest 16 are dropped.
void put_u16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

std::optional<Kind> Kind::from_ids(std::uint16_t vendor, std::uint16_t product) {
  if (vendor != kVendorId) return std::nullopt;
  for (std::uint8_t n = 0; n < kCount; ++n)
    if (kModels[n].product_id == product) return Kind(n);
  return std::nullopt;
}

std::optional<Kind> Kind::from_number(std::uint8_t number) {
  if (number >= kCount) return std::nullopt;
  return Kind(number);
}

// The index is not checked here; from_ids and from_number only hand out numbers below kCount.
const Model& Kind::model() const { return kModels[number_]; }

// Bit k of the result is set while key k is down. An empty result means the report is not about
// keys, which differs from 0, where every key is up.
std::optional<std::uint64_t> Kind::parse_keys(std::span<const std::uint8_t> report) const {
  if (report.empty() || report[0] == 0) return std::nullopt;
  // On these kinds byte 1 tells the controls apart, and only 0 there means keys. Without this test
  // a dial or touch report would be read as key presses.
  if (has_other_controls(number_) && (report.size() == 1 || report[1] != 0)) return std::nullopt;
  const std::size_t header = generation() == 1 ? 1 : 4;
  std::uint64_t pressed = 0;
  for (std::size_t key = 0; key < model().keys; ++key) {
    // Kind 0 sends each row from right to left, so key 0 is read from data byte 4, which is report
    // byte 5 after its one-byte header.
    const std::size_t data_byte = number_ == kMirroredKind ? mirrored_in_row(key) : key;
    const std::size_t at = header + data_byte;
    // Keys beyond the end of a short report count as up.
    if (at < report.size() && report[at] != 0) pressed |= std::uint64_t{1} << key;
  }
  return pressed;
}

std::vector<std::uint8_t> Kind::reset_report() const {
  if (generation() == 1) return padded({0x0B, 0x63}, kGen1FeatureLength);
  return padded({0x03, 0x02}, kGen2FeatureLength);
}

std::vector<std::uint8_t> Kind::brightness_report(std::uint8_t percent) const {
  // Values above 100 are lowered to 100 instead of being refused.
  const std::uint8_t level = std::min<std::uint8_t>(percent, 100);
  if (generation() == 1) return padded({0x05, 0x55, 0xAA, 0xD1, 0x01, level}, kGen1FeatureLength);
  return padded({0x03, 0x08, level}, kGen2FeatureLength);
}

std::optional<ImagePlan> Kind::image_plan(std::uint8_t key, std::size_t image_size) const {
  if (!model().face) return std::nullopt;
  // Kind 0 gets its picture in two reports, so the payload is half the image, rounded up: 7 bytes
  // are split into 4 and 3. The minimum of 1 keeps the payload from being zero for an empty image.
  // The key is mirrored here, so image_reports must be given the plan's key.
  if (number_ == kMirroredKind) {
    const auto mirrored = static_cast<std::uint8_t>(mirrored_in_row(key));
    return ImagePlan{mirrored, std::max<std::size_t>((image_size + 1) / 2, 1), 16, 8191};
  }
  // Header and payload fill the report exactly: 16 + 1008 here and 8 + 1016 below, both 1024.
  if (generation() == 1) return ImagePlan{key, 1008, 16, 1024};
  return ImagePlan{key, 1016, 8, 1024};
}

std::vector<std::vector<std::uint8_t>> Kind::image_reports(std::uint8_t key, std::span<const std::uint8_t> image,
                                                           std::size_t payload, std::size_t header_length,
                                                           std::size_t report_length) const {
  std::vector<std::vector<std::uint8_t>> reports;
  // An empty image yields no reports, and a zero payload would divide by zero below.
  if (image.empty() || payload == 0) return reports;
  const bool short_header = generation() == 1;
  // Rounds up: 2500 bytes at 1016 each make 3 pages of 1016, 1016 and 468, and only the third
  // carries the last-page flag.
  const std::size_t pages = (image.size() + payload - 1) / payload;
  for (std::size_t page = 0; page < pages; ++page) {
    const auto chunk = image.subspan(page * payload, std::min(payload, image.size() - page * payload));
    const std::uint8_t last = page + 1 == pages ? 1 : 0;
    std::vector<std::uint8_t> report;
    report.reserve(std::max(report_length, header_length + chunk.size()));
    if (short_header) {
      // Kind 0 counts its pages from 1, the other short-header kinds from 0.
      const std::size_t page_byte = number_ == kMirroredKind ? page + 1 : page;
      // The short header numbers keys from 1, while the longer one below takes the key as it is.
      report = {0x02, 0x01, static_cast<std::uint8_t>(page_byte), 0x00, last, static_cast<std::uint8_t>(key + 1)};
    } else {
      report = {0x02, 0x07, key, last};
      // The chunk's true length goes into the header, since the padding at the end hides where the
      // last chunk stops.
      put_u16(report, chunk.size());
      put_u16(report, page);
    }
    report.resize(std::max(report.size(), header_length), 0);
    report.insert(report.end(), chunk.begin(), chunk.end());
    // Pads a short last page with zeros. Taking the larger size means that a chunk is never cut.
    report.resize(std::max(report.size(), report_length), 0);
    reports.push_back(std::move(report));
  }
  return reports;
}

// Reads up to the first zero byte and drops anything outside printable ASCII.
std::string report_string(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (byte == 0) break;
    if (byte >= 0x20 && byte <= 0x7E) text.push_back(static_cast<char>(byte));
  }
  return text;
}

std::string text_report(TextReport report, std::span<const std::uint8_t> buffer, std::size_t received) {
  // Any length that does not fit gives an empty text. Without the first test the subtraction below
  // would wrap around, and without the last the span would reach past the buffer.
  if (received < report.text_start || received > kTextReportLength || received > buffer.size()) return {};
  return report_string(buffer.subspan(report.text_start, received - report.text_start));
}

}  // namespace streamdeck
