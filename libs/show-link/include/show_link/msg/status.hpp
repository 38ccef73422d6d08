#pragma once
// The Stage machine's and the studio's status reports, and the Stage
// machine's catalogue of cues and song sections. Besides the object form,
// each record also reads from an array of its values in key order.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace show_link::msg {

// Position of the Stage machine's beat clock (scale and clock are the Stage's own).
struct Beat {
  double phase = 0;
  std::uint32_t bar = 0;
  std::uint64_t stamp_ms = 0;
  friend bool operator==(const Beat&, const Beat&) = default;
};

struct Fixtures {
  std::uint32_t count = 0;
  std::optional<std::uint32_t> online{};  // written as null when unknown
  friend bool operator==(const Fixtures&, const Fixtures&) = default;
};

// State of the DMX lighting output. Written as the bare name; read also from
// {"name": null}.
enum class Dmx : std::uint8_t { Ok, Degraded, Down };

// What the Stage machine is doing. Its optional members are always written,
// none as null.
struct StageStatus {
  std::optional<std::string> track{};
  std::optional<std::string> next{};
  bool playing = false;
  double bpm = 0;
  std::optional<Beat> beat{};
  std::optional<std::string> section{};
  bool blackout = false;
  bool killed = false;
  bool live_mode = false;
  bool laser_armed = false;
  Dmx dmx = Dmx::Ok;
  Fixtures fixtures{};
  friend bool operator==(const StageStatus&, const StageStatus&) = default;
};

// What the studio is doing. Its optional members are left out when none.
struct StudioStatus {
  bool live = false;
  std::optional<std::string> room{};
  std::optional<std::uint32_t> viewers{};
  friend bool operator==(const StudioStatus&, const StudioStatus&) = default;
};

// A "status" message carries one of the two reports with no key saying which:
// a reader tries the Stage report first, then the studio report.
using Status = std::variant<StageStatus, StudioStatus>;

// Reads the keys of a "status" message, held as a buffered object. When
// neither report reads, the error is "data did not match any variant of
// untagged enum Status".
std::expected<Status, json::Error> read_status(const json::Value& keys);

// A cue of the Stage machine that the studio can fire.
struct CatalogKey {
  std::string id{};
  std::string label{};
  bool hold = false;
  bool critical = false;
  bool linkable = false;
  friend bool operator==(const CatalogKey&, const CatalogKey&) = default;
};

// A section of the Stage machine's show (start and end on the Stage's time line).
struct CatalogSection {
  std::string name{};
  std::string kind{};
  double start = 0;
  double end = 0;
  friend bool operator==(const CatalogSection&, const CatalogSection&) = default;
};

struct Catalog {
  std::vector<CatalogKey> keys{};
  std::vector<CatalogSection> sections{};
  friend bool operator==(const Catalog&, const Catalog&) = default;
};

}  // namespace show_link::msg

template <>
inline constexpr auto json::shape<show_link::msg::Beat> =
    json::record("Beat", json::field("phase", &show_link::msg::Beat::phase).required(),
                 json::field("bar", &show_link::msg::Beat::bar).required(),
                 json::field("stamp_ms", &show_link::msg::Beat::stamp_ms).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::Fixtures> =
    json::record("Fixtures", json::field("count", &show_link::msg::Fixtures::count).required(),
                 json::field("online", &show_link::msg::Fixtures::online).null_when_none())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::Dmx> =
    json::enumeration<show_link::msg::Dmx>("ok", "degraded", "down");

template <>
inline constexpr auto json::shape<show_link::msg::StageStatus> = json::record(
    "StageStatus", json::field("track", &show_link::msg::StageStatus::track).null_when_none(),
    json::field("next", &show_link::msg::StageStatus::next).null_when_none(),
    json::field("playing", &show_link::msg::StageStatus::playing).required(),
    json::field("bpm", &show_link::msg::StageStatus::bpm).required(),
    json::field("beat", &show_link::msg::StageStatus::beat).null_when_none(),
    json::field("section", &show_link::msg::StageStatus::section).null_when_none(),
    json::field("blackout", &show_link::msg::StageStatus::blackout).required(),
    json::field("killed", &show_link::msg::StageStatus::killed).required(),
    json::field("live_mode", &show_link::msg::StageStatus::live_mode).required(),
    json::field("laser_armed", &show_link::msg::StageStatus::laser_armed).required(),
    json::field("dmx", &show_link::msg::StageStatus::dmx).required(),
    json::field("fixtures", &show_link::msg::StageStatus::fixtures).required())
    .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::StudioStatus> =
    json::record("StudioStatus", json::field("live", &show_link::msg::StudioStatus::live).required(),
                 json::field("room", &show_link::msg::StudioStatus::room),
                 json::field("viewers", &show_link::msg::StudioStatus::viewers))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::CatalogKey> =
    json::record("CatalogKey", json::field("id", &show_link::msg::CatalogKey::id).required(),
                 json::field("label", &show_link::msg::CatalogKey::label).required(),
                 json::field("hold", &show_link::msg::CatalogKey::hold).required(),
                 json::field("critical", &show_link::msg::CatalogKey::critical).required(),
                 json::field("linkable", &show_link::msg::CatalogKey::linkable).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::CatalogSection> =
    json::record("CatalogSection", json::field("name", &show_link::msg::CatalogSection::name).required(),
                 json::field("kind", &show_link::msg::CatalogSection::kind).required(),
                 json::field("start", &show_link::msg::CatalogSection::start).required(),
                 json::field("end", &show_link::msg::CatalogSection::end).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::Catalog> =
    json::record("Catalog", json::field("keys", &show_link::msg::Catalog::keys).required(),
                 json::field("sections", &show_link::msg::Catalog::sections).required())
        .ignore_unknown();
