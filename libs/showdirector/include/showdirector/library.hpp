#pragma once
// The clip library: tagged items from which the director picks the next stage
// world, with remixes of recent picks and chat words that steer the picks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "showdirector/types.hpp"

namespace showdirector::library {

using types::Time;

struct Item {
  std::uint32_t id = 0;
  std::string title;  // at most 60 characters, cleaned
  std::vector<std::string> tags;  // at most 10, cleaned, none empty, no duplicates
  std::optional<Time> used;  // last picked; none = never
};

// Replaces every line feed, carriage return, comma and "|" with a blank.
std::string clean(std::string_view text);

// Plain value owned by the director; every time comes in as an argument.
class Library {
 public:
  struct Pick {
    std::uint32_t id = 0;
    std::vector<std::string> tags;
  };

  // The built-in 24 items: six themes, each in the four moods, ids 0 to 23.
  static Library seeded();

  // Adds an item with the next id; the title is cleaned and cut to 60
  // characters, the tags cleaned and cut to the first 10 distinct non-empty ones.
  std::uint32_t add(std::string_view title, std::span<const std::string> tags, Time now);

  // The item matching most of `wanted` among those not picked in the last 600 s
  // (never-used, then longest unused, then lowest id break ties), or a fresh
  // remix when every item was used recently; marks it used. Needs at least two items.
  Pick pick(std::span<const std::string> wanted, Time now);

  // A new item made of the two latest picks (title "a + b", tags led by
  // "source:remix"); none when fewer than two items were ever picked.
  std::optional<std::uint32_t> remix(Time now);

  // Chat words such as "fire" or "snow" raise the weight of their tag by 1;
  // weights fade with time constant 120 s.
  void steer_chat(std::string_view text, Time now);
  // The (at most two) tags whose faded weight is still at least 0.5, strongest first.
  std::vector<std::string> steered(Time now) const;

  const std::vector<Item>& items() const { return items_; }
  // When the last remix was made, or asked for: the director asks every 180 s
  // and counts from its asking, whether or not a remix could be made.
  Time last_remix() const { return last_remix_; }
  void set_last_remix(Time now) { last_remix_ = now; }

 private:
  struct Steering {
    std::string tag;
    types::Decaying weight;
  };

  std::vector<Item> items_;
  std::vector<Steering> steering_;
  Time last_remix_ = 0;
  std::uint32_t next_id_ = 0;
};

}  // namespace showdirector::library
