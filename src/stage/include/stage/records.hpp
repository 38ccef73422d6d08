#pragma once
// The stage's stored and exchanged records: "stage.json", the web service's
// settings record (stage_remote/remote.hpp), and the snapshot the front end sees.
// Readers skip keys a record does not have, refuse a repeated key and also
// take the array form.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "stage_output/output.hpp"
#include "stage_overlay/big_gift.hpp"
#include "stage_remote/remote.hpp"

namespace stage {

// "stage.json": the settings document and the state of its sync.
struct Cache {
  json::Value settings;
  std::uint64_t rev = 0;
  std::optional<json::Value> pending;  // the merge of every local patch not yet pushed
  bool conflict = false;               // the last push was answered 409
  bool refused = false;                // the last push was answered 400 or 413
  std::optional<std::uint64_t> support_rev;
  friend bool operator==(const Cache&, const Cache&) = default;
};

// The big-gift thresholds and the choices the front end offers for them.
struct GiftMins {
  double popup_from = stage_overlay::big_gift::kPopupDefault;
  double stream_from = stage_overlay::big_gift::kStreamDefault;
  std::vector<double> popup_choices{stage_overlay::big_gift::kPopupChoices.begin(),
                                    stage_overlay::big_gift::kPopupChoices.end()};
  std::vector<double> stream_choices{stage_overlay::big_gift::kStreamChoices.begin(),
                                     stage_overlay::big_gift::kStreamChoices.end()};
  double test_from = 500;  // the value of the front end's test gift
};

// The thresholds of a settings document's "gifts".
GiftMins gift_mins(const json::Value& settings);

// The stage state handed to the front end.
struct Snapshot {
  json::Value settings;
  GiftMins gifts;
  std::uint64_t rev = 0;
  bool synced = true;
  bool conflict = false;
  bool refused = false;
  std::optional<std::string> display;  // the chosen output display
  bool support = false;                // the settings are the ones support staff set
  bool windowed = false;
  stage_output::OutputState output;
};

}  // namespace stage

template <>
inline constexpr auto json::shape<stage::Cache> = json::record(
    "Cache", json::field("settings", &stage::Cache::settings).required(),
    json::field("rev", &stage::Cache::rev).required(),
    json::field("pending", &stage::Cache::pending).null_when_none(),
    json::field("conflict", &stage::Cache::conflict), json::field("refused", &stage::Cache::refused),
    json::field("support_rev", &stage::Cache::support_rev).null_when_none())
                                                      .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::GiftMins> =
    json::record("GiftMins", json::field("popupFrom", &stage::GiftMins::popup_from),
                 json::field("streamFrom", &stage::GiftMins::stream_from),
                 json::field("popupChoices", &stage::GiftMins::popup_choices),
                 json::field("streamChoices", &stage::GiftMins::stream_choices),
                 json::field("testFrom", &stage::GiftMins::test_from))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::Snapshot> = json::record(
    "Snapshot", json::field("settings", &stage::Snapshot::settings), json::field("gifts", &stage::Snapshot::gifts),
    json::field("rev", &stage::Snapshot::rev), json::field("synced", &stage::Snapshot::synced),
    json::field("conflict", &stage::Snapshot::conflict), json::field("refused", &stage::Snapshot::refused),
    json::field("display", &stage::Snapshot::display).null_when_none(),
    json::field("support", &stage::Snapshot::support), json::field("windowed", &stage::Snapshot::windowed),
    json::field("output", &stage::Snapshot::output));
