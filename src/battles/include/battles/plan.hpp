#pragma once
// Planning a finished import: the copied clips become clip powers after the
// current ones, and the deck's layout is kept with every key re-targeted to a
// power, a sound or a clip. The layout goes to `battles-deck.json`.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battles/records.hpp"
#include "powers/model.hpp"

namespace battles {

inline constexpr std::string_view kDeckFile = "battles-deck.json";

struct Plan {
  std::vector<powers::model::Power> powers;  // the whole list to store, cleaned
  std::vector<powers::model::Power> added;   // the new powers that survived cleaning, in order
  std::vector<NotBrought> not_brought;       // the set-up's, then one "failed" per key left out
  std::optional<Deck> deck;                  // the re-targeted layout, when the set-up has one
};

// The id of a power made from an item: the reference itself up to 64 bytes,
// else "battles:" and its 64-bit FNV-1a hash in 16 lower-case hex digits.
std::string power_id(std::string_view from);

// "smash" for names that start with x2 or x3, or with "glove", counting only
// ASCII letters and digits without case; else "none".
stage_overlay::power::Entry entry_for(std::string_view name);

// `current` is the list the studio holds now, `copied` the entries of the
// reply that finished the import.
Plan plan(std::vector<powers::model::Power> current, const Setup& setup, const std::vector<Copied>& copied);

// Writes the layout as compact JSON to `battles-deck.json` in `folder`
// (made when missing), replacing the old file in one step.
std::expected<void, std::string> save_deck(const std::filesystem::path& folder, const Deck& deck);

}  // namespace battles
