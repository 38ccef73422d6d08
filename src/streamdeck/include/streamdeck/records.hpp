#pragma once
// What the page tells the keypad (key pages, key faces, videos) and what the
// keypad's service tells the page (its status), as JSON records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace streamdeck {

// One user key: a published trigger item's id, or "deck:back" / "deck:next".
struct DeckKey {
  std::string id;
  std::string name;
  friend bool operator==(const DeckKey&, const DeckKey&) = default;
};

// The keys of one page in key order; an empty slot is an empty key position.
struct DeckLayoutPage {
  std::vector<std::optional<DeckKey>> slots;
  friend bool operator==(const DeckLayoutPage&, const DeckLayoutPage&) = default;
};

// A key face drawn by the page: size x size RGBA pixels in base64.
struct DeckFace {
  std::string id;
  std::uint32_t size = 0;
  std::string rgba;
};

// A Library video offered as a key.
struct DeckItem {
  std::string id;
  std::string name;
  bool generating = false;
  friend bool operator==(const DeckItem&, const DeckItem&) = default;
};

// The part of the player's state event the keypad reads.
struct PlayerEv {
  bool playing = false;
  std::optional<std::string> path;
  bool layer = false;
};

// The keypad service's status for the page.
struct DeckStatus {
  std::vector<std::string> devices;
  std::string state;  // "none", "connected", "busy" or "error"; empty until the runner sets one
  std::optional<std::string> model;
  std::optional<std::string> message;
  bool otherApp = false;
  friend bool operator==(const DeckStatus&, const DeckStatus&) = default;
};

}  // namespace streamdeck

template <>
inline constexpr auto json::shape<streamdeck::DeckKey> =
    json::record("DeckKey", json::field("id", &streamdeck::DeckKey::id).required(),
                 json::field("name", &streamdeck::DeckKey::name))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<streamdeck::DeckLayoutPage> =
    json::record("DeckLayoutPage", json::field("slots", &streamdeck::DeckLayoutPage::slots).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<streamdeck::DeckFace> =
    json::record("DeckFace", json::field("id", &streamdeck::DeckFace::id).required(),
                 json::field("size", &streamdeck::DeckFace::size).required(),
                 json::field("rgba", &streamdeck::DeckFace::rgba).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<streamdeck::DeckItem> =
    json::record("DeckItem", json::field("id", &streamdeck::DeckItem::id).required(),
                 json::field("name", &streamdeck::DeckItem::name).required(),
                 json::field("generating", &streamdeck::DeckItem::generating))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<streamdeck::PlayerEv> =
    json::record("PlayerEv", json::field("playing", &streamdeck::PlayerEv::playing),
                 json::field("path", &streamdeck::PlayerEv::path), json::field("layer", &streamdeck::PlayerEv::layer))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<streamdeck::DeckStatus> =
    json::record("DeckStatus", json::field("devices", &streamdeck::DeckStatus::devices),
                 json::field("state", &streamdeck::DeckStatus::state),
                 json::field("model", &streamdeck::DeckStatus::model).null_when_none(),
                 json::field("message", &streamdeck::DeckStatus::message).null_when_none(),
                 json::field("otherApp", &streamdeck::DeckStatus::otherApp));
