/*
 * Turns a finished import into the power list to store and the layout to write. plan first appends
 * a power for each chosen clip that was copied, then has the whole list cleaned, and only then
 * re-targets the layout's keys against the cleaned list. That order keeps the layout from naming a
 * power that cleaning dropped. Items are matched by reference throughout, so a power's `from` ties
 * it to its key.
 */
#include "battles/plan.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/fnv.hpp"
#include "battles/choose.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace battles {
namespace {

using powers::model::Power;

const Copied* first_copied(const std::vector<Copied>& copied, const std::string& from) {
  const auto found = std::ranges::find_if(copied, [&](const Copied& entry) { return entry.from == from; });
  return found == copied.end() ? nullptr : &*found;
}

Power power_of(const Item& item, const std::string& clip) {
  // The id depends on the reference alone, so importing the same item again gives the same id,
  // which plan uses to spot it.
  Power power{.id = power_id(item.from), .name = item.name.empty() ? "Power" : item.name};
  power.kind = powers::model::Kind::Clip;
  power.clip = clip;
  power.from = item.from;
  power.at = {0.5f, 0.5f};
  power.size = 1.0f;
  power.entry = entry_for(item.name);
  return power;
}

// The key pointed at a power made from its item, at the item's copy, or none.
std::optional<Key> retarget(Key key, const std::vector<Power>& powers, const std::vector<Copied>& copied) {
  // Searches the whole list, so a key also finds a power from an earlier import, even when this
  // reply has no copy of its item.
  const auto power = std::ranges::find_if(powers, [&](const Power& p) { return p.from == key.target; });
  if (power != powers.end()) {
    key.target = "power:" + power->id;
    // The power's name replaces the key's, so both read alike.
    key.name = power->name;
    return key;
  }
  const Copied* entry = first_copied(copied, key.target);
  // No copy, or a failed one: plan lists the key as "failed".
  if (!entry || !entry->id) return std::nullopt;
  // Reached by sounds, and by clips that got no power, for instance because the list was full.
  key.target = (entry->sound ? "sound:" : "clip:") + *entry->id;
  if (key.name.empty()) key.name = entry->name;
  return key;
}

}  // namespace

std::string power_id(std::string_view from) {
  // A longer reference becomes 24 characters: the 8 of "battles:" and 16 hex digits.
  if (from.size() <= 64) return std::string(from);
  return fmt::format("battles:{:016x}", base::fnv1a64(from));
}

stage_overlay::power::Entry entry_for(std::string_view name) {
  std::string plain;
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
      plain.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // Punctuation and spaces are gone by now: "X-2 Boom" is compared as "x2boom" and matches, "Max2"
  // as "max2" and does not.
  const bool smash = plain.starts_with("x2") || plain.starts_with("x3") || plain.starts_with("glove");
  return smash ? stage_overlay::power::Entry::Smash : stage_overlay::power::Entry::None;
}

Plan plan(std::vector<Power> current, const Setup& setup, const std::vector<Copied>& copied) {
  std::vector<Power> working = std::move(current);
  std::vector<Power> made;
  for (const Item& item : power_items(setup)) {
    const Copied* entry = first_copied(copied, item.from);
    if (!entry || !entry->id) continue;
    Power power = power_of(item, *entry->id);
    // `working` already holds the powers made in this loop, so a clip in both `own` and `shared`
    // is added once, and a power already on the board is left as it is.
    const bool known = std::ranges::any_of(
        working, [&](const Power& p) { return p.from == item.from || p.id == power.id; });
    // With 47 current powers and 3 new clips, the first clip is added and the other two are passed
    // over.
    if (known || working.size() >= kMaxPowers) continue;
    working.push_back(power);
    made.push_back(std::move(power));
  }

  Plan result;
  result.powers = powers::model::clean(powers::model::to_array(working));
  // Cleaning may drop powers, so only those still found by id are reported as added.
  for (Power& power : made)
    if (std::ranges::any_of(result.powers, [&](const Power& p) { return p.id == power.id; }))
      result.added.push_back(std::move(power));
  result.not_brought = setup.not_brought;
  if (setup.deck) {
    Deck deck{.cols = setup.deck->cols, .rows = setup.deck->rows, .serial = setup.deck->serial};
    for (const Key& key : setup.deck->keys) {
      if (auto moved = retarget(key, result.powers, copied)) deck.keys.push_back(std::move(*moved));
      else result.not_brought.push_back({key.name, "failed"});
    }
    // Set even when no key survived; the layout is then written with an empty key list, and
    // done_of reports layout as false.
    result.deck = std::move(deck);
  }
  return result;
}

std::expected<void, std::string> save_deck(const std::filesystem::path& folder, const Deck& deck) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An existing folder is no error here.
  if (error) return std::unexpected(fmt::format("cannot make {}: {}", folder.string(), error.message()));
  return base::write_file_atomic(folder / kDeckFile, json::to_text(json::to_value(deck)));
}

}  // namespace battles
