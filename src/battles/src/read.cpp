/*
 * Reads untyped JSON replies into the records, checking types and ranges on the way. The small
 * helpers return none for a value of the wrong type or range, and the readers above them decide
 * whether that drops a field, an entry or the whole reply. setup_from and page_from are the entry
 * points for whole replies; both go through `member`, which makes a missing field and a wrong
 * parent look the same.
 */
#include "battles/read.hpp"

#include <algorithm>
#include <cctype>
#include <span>
#include <cstdint>

#include "api/rules.hpp"
#include "base/text.hpp"

namespace battles {
namespace {

// These limits count entries examined, not entries kept: bad or repeated ones use up places too.
constexpr std::size_t kOwnLimit = 200;
constexpr std::size_t kSharedLimit = 100;
constexpr std::size_t kKeyLimit = 256;
constexpr std::size_t kNotBroughtLimit = 256;
constexpr std::size_t kPageLimit = 300;
constexpr std::uint32_t kMaxRemaining = 10000;

// Stands in for every missing member; it has static lifetime because `member` returns a reference
// to it.
const json::Value kNull;

// Gives the null value when `value` is no object or lacks the name, so callers can chain a type
// check without testing for presence. The reference points into `value` otherwise.
const json::Value& member(const json::Value& value, std::string_view name) {
  const json::Object* object = value.if_object();
  const json::Value* found = object ? object->find(name) : nullptr;
  return found ? *found : kNull;
}

// A number written as a whole number, not negative, no larger than `max`:
// 4.0 is a float and does not count.
std::optional<std::uint32_t> whole(const json::Value& value, std::uint32_t max) {
  const std::uint64_t* number = value.if_unsigned();
  if (!number || *number > max) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

std::optional<std::string> reference(const json::Value& value) {
  const json::String* from = value.if_string();
  if (!from || !is_reference(*from)) return std::nullopt;
  return *from;
}

// "sound" is true, "clip" false, anything else none.
std::optional<bool> sound_kind(const json::Value& value) {
  const json::String* kind = value.if_string();
  if (!kind) return std::nullopt;
  if (*kind == "sound") return true;
  if (*kind == "clip") return false;
  return std::nullopt;
}

// The first `limit` entries of an array, or none.
std::optional<std::span<const json::Value>> first(const json::Value& value, std::size_t limit) {
  const json::Array* array = value.if_array();
  if (!array) return std::nullopt;
  // The span borrows the array's storage, so the reply must stay alive while it is read.
  return std::span<const json::Value>(array->data(), std::min(array->size(), limit));
}

std::optional<Deck> deck(const json::Value& value) {
  const auto cols = whole(member(value, "cols"), 16);
  const auto rows = whole(member(value, "rows"), 16);
  const auto entries = first(member(value, "keys"), kKeyLimit);
  // `whole` checks only the upper bound, so zero columns or rows are refused here. One bad size
  // discards the layout, while a bad key below costs just that key.
  if (!cols || !rows || *cols == 0 || *rows == 0 || !entries) return std::nullopt;
  Deck deck{.cols = *cols, .rows = *rows};
  // A serial that is missing, no string or blank after cleaning stays none, which keeps a stored
  // serial from being empty.
  if (std::string serial = text(member(value, "serial"), kSerialLimit); !serial.empty()) deck.serial = std::move(serial);
  for (const json::Value& entry : *entries)
    if (auto read = key(entry)) deck.keys.push_back(std::move(*read));
  return deck;
}

}  // namespace

bool is_reference(std::string_view text) {
  for (const std::string_view prefix : {std::string_view("battles:user:"), std::string_view("battles:global:")}) {
    if (!text.starts_with(prefix)) continue;
    const std::string_view name = text.substr(prefix.size());
    // A prefix alone is refused: "battles:user:ab-1" passes, "battles:user:" and
    // "battles:user:a_b" do not. The 64 counts the part after the prefix, so a whole reference can
    // be longer than the 64 bytes power_id keeps.
    return !name.empty() && name.size() <= 64 &&
           std::ranges::all_of(name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
  }
  return false;
}

std::string text(const json::Value& value, std::size_t limit) {
  const json::String* raw = value.if_string();
  if (!raw) return {};
  // Control characters go first, then the trim, then the cut. A name of space, control character,
  // space, "Boom" becomes "Boom"; trimming first would leave the second space, and cutting before
  // the trim would let blanks use up the limit.
  const std::string printable =
      base::without_scalars(*raw, [](std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); });
  return std::string(base::scalar_prefix(base::trim_unicode(printable), limit));
}

std::optional<std::vector<Item>> items(const json::Value& value, std::size_t limit) {
  const auto entries = first(value, limit);
  if (!entries) return std::nullopt;
  std::vector<Item> list;
  for (const json::Value& entry : *entries) {
    auto from = reference(member(entry, "from"));
    const auto sound = sound_kind(member(entry, "kind"));
    if (!from || !sound) continue;
    // Repeats are dropped within one list only; a reference in both `own` and `shared` stays in
    // both, and power_items and plan deal with that.
    if (std::ranges::any_of(list, [&](const Item& item) { return item.from == *from; })) continue;
    list.push_back({std::move(*from), text(member(entry, "name"), kNameLimit), *sound});
  }
  return list;
}

std::optional<Key> key(const json::Value& value) {
  const auto index = whole(member(value, "index"), 4095);
  const auto x = whole(member(value, "x"), 15);
  const auto y = whole(member(value, "y"), 15);
  auto target = reference(member(value, "target"));
  // An empty name is no reason to refuse a key: retarget fills it from the power or the copy.
  if (!index || !x || !y || !target) return std::nullopt;
  return Key{*index, *x, *y, std::move(*target), text(member(value, "name"), kNameLimit)};
}

// Always gives an entry: a value that is no object reads as "Button" with kind "other", so the
// user still sees that something stays behind.
NotBrought not_brought(const json::Value& value) {
  std::string name = text(member(value, "name"), kNameLimit);
  if (name.empty()) name = "Button";
  const json::String* kind = member(value, "kind").if_string();
  std::string why = "other";
  if (kind && *kind == "gone") why = "gone";
  else if (kind && (*kind == "dmx_scene" || *kind == "dmx_automation")) why = "lights";
  else if (kind && *kind == "video_loop") why = "loop";
  return {std::move(name), std::move(why)};
}

std::optional<Setup> setup_from(const json::Value& reply) {
  auto own = items(member(reply, "own"), kOwnLimit);
  if (!own) return std::nullopt;
  Setup setup{.own = std::move(*own)};
  // Without a usable "shared" the list is simply empty.
  if (auto shared = items(member(reply, "shared"), kSharedLimit)) setup.shared = std::move(*shared);
  // An unusable deck reads as none, and power_items then takes every clip instead of those the
  // keys name.
  setup.deck = deck(member(reply, "deck"));
  if (const auto entries = first(member(reply, "notBrought"), kNotBroughtLimit))
    for (const json::Value& entry : *entries) setup.not_brought.push_back(not_brought(entry));
  // Only the type of "match" matters; its text is not kept.
  setup.linked = member(reply, "match").is_string();
  // Just the JSON value true counts; a missing field, or the text "true", reads as false.
  setup.reconnect = member(reply, "reconnect") == json::Value(true);
  return setup;
}

std::optional<Copied> copied(const json::Value& value) {
  auto from = reference(member(value, "from"));
  if (!from) return std::nullopt;
  const bool* ok = member(value, "ok").if_bool();
  if (!ok) return std::nullopt;
  std::optional<std::string> id;
  // A success needs a valid id, otherwise the entry is dropped altogether. With "ok" false the
  // entry stays without an id, whatever "id" holds, and step_of lists it as failed.
  if (*ok) {
    const json::String* copy = member(value, "id").if_string();
    if (!copy || !api::valid_id(*copy)) return std::nullopt;
    id = *copy;
  }
  const auto sound = sound_kind(member(value, "kind"));
  if (!sound) return std::nullopt;
  return Copied{std::move(*from), text(member(value, "name"), kNameLimit), std::move(id), *sound};
}

std::optional<Page> page_from(const json::Value& reply) {
  const auto entries = first(member(reply, "items"), kPageLimit);
  const auto remaining = whole(member(reply, "remaining"), kMaxRemaining);
  // "remaining" gets no default, because battles_import takes 0 to mean the import is finished; a
  // guessed 0 would start planning too early.
  if (!entries || !remaining) return std::nullopt;
  Page page{.remaining = *remaining};
  for (const json::Value& entry : *entries)
    if (auto read = copied(entry)) page.items.push_back(std::move(*read));
  return page;
}

}  // namespace battles
