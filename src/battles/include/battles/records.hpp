#pragma once
// The battle deck as the web service describes it (its items, keypad layout
// and the entries that stay behind), the pages of an import, and the records
// the commands answer with. Records answered to the pages and the layout file
// are written with their keys in the order declared below.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace battles {

// One sound or clip of the deck, known by its reference.
struct Item {
  std::string from;
  std::string name;  // cleaned, at most 24 characters
  bool sound = false;
};

// One key of a keypad layout. Its target is a reference in a set-up; in a
// planned layout "power:", "sound:" or "clip:" followed by an id.
struct Key {
  std::uint32_t index = 0;  // 0 to 4095; orders the keys when clips are chosen
  std::uint32_t x = 0;      // column, 0 to 15
  std::uint32_t y = 0;      // row, 0 to 15
  std::string target;
  std::string name;  // cleaned, at most 24 characters
};

struct Deck {
  std::uint32_t cols = 1;  // 1 to 16
  std::uint32_t rows = 1;  // 1 to 16
  std::optional<std::string> serial{};  // cleaned, at most 64 characters, never empty
  std::vector<Key> keys;  // at most 256
};

// An entry that the import does not carry over, and why: "gone", "lights",
// "loop", "other", or "failed" for a layout key whose item cannot be brought.
struct NotBrought {
  std::string name;
  std::string kind;
  friend bool operator==(const NotBrought&, const NotBrought&) = default;
};

struct Setup {
  std::vector<Item> own;     // at most 200 examined
  std::vector<Item> shared;  // at most 100 examined
  std::optional<Deck> deck;
  std::vector<NotBrought> not_brought;  // at most 256
  bool linked = false;     // the service reports a linked battles account
  bool reconnect = false;  // the service asks to connect that account again
};

// How the copy of one item went: `id` is the copy's id, only on success.
struct Copied {
  std::string from;
  std::string name;
  std::optional<std::string> id;
  bool sound = false;
};

// One import reply.
struct Page {
  std::vector<Copied> items;
  std::uint32_t remaining = 0;  // 0 to 10000: items the service has still to copy
};

struct Pick {
  std::string id;
  std::string name;
};

// What a finished import did.
struct Done {
  std::vector<Pick> added;
  bool layout = false;  // a layout with at least one key was stored
  std::vector<NotBrought> not_brought;
};

// The progress of an import; `done` is none while items are left to copy.
struct Step {
  std::uint64_t copied = 0;
  std::uint64_t total = 0;
  std::vector<std::string> failed;
  std::uint32_t remaining = 0;
  std::optional<Done> done;
};

// What an import would bring.
struct Found {
  bool linked = false;
  bool reconnect = false;
  std::uint64_t powers = 0;  // at most 48
  std::uint64_t sounds = 0;
  std::uint64_t videos = 0;
  bool layout = false;
  std::vector<NotBrought> not_brought;
};

}  // namespace battles

template <>
inline constexpr auto json::shape<battles::Key> = json::record(
    "Key", json::field("index", &battles::Key::index), json::field("x", &battles::Key::x),
    json::field("y", &battles::Key::y), json::field("target", &battles::Key::target),
    json::field("name", &battles::Key::name));

template <>
inline constexpr auto json::shape<battles::Deck> =
    json::record("Deck", json::field("cols", &battles::Deck::cols), json::field("rows", &battles::Deck::rows),
                 json::field("serial", &battles::Deck::serial).null_when_none(),
                 json::field("keys", &battles::Deck::keys));

template <>
inline constexpr auto json::shape<battles::NotBrought> = json::record(
    "NotBrought", json::field("name", &battles::NotBrought::name), json::field("kind", &battles::NotBrought::kind));

template <>
inline constexpr auto json::shape<battles::Pick> =
    json::record("Pick", json::field("id", &battles::Pick::id), json::field("name", &battles::Pick::name));

template <>
inline constexpr auto json::shape<battles::Done> =
    json::record("Done", json::field("added", &battles::Done::added), json::field("layout", &battles::Done::layout),
                 json::field("notBrought", &battles::Done::not_brought));

template <>
inline constexpr auto json::shape<battles::Step> = json::record(
    "Step", json::field("copied", &battles::Step::copied), json::field("total", &battles::Step::total),
    json::field("failed", &battles::Step::failed), json::field("remaining", &battles::Step::remaining),
    json::field("done", &battles::Step::done).null_when_none());

template <>
inline constexpr auto json::shape<battles::Found> = json::record(
    "Found", json::field("linked", &battles::Found::linked), json::field("reconnect", &battles::Found::reconnect),
    json::field("powers", &battles::Found::powers), json::field("sounds", &battles::Found::sounds),
    json::field("videos", &battles::Found::videos), json::field("layout", &battles::Found::layout),
    json::field("notBrought", &battles::Found::not_brought));
