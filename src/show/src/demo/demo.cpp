/*
 * Generates a made-up live audience from a seed. `create` draws distinct viewer names and plans a
 * first time for each event kind; `due` is then polled with a microsecond clock and returns the
 * events whose time has come. Battles alternate with calm stretches and cut the mean intervals to
 * a quarter. Random choices all come from `draw`, so an added, removed or reordered draw changes
 * what follows it for the same seed.
 */
#include "show/demo/demo.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/numeric.hpp"

namespace show::demo {
namespace {

constexpr std::array<std::string_view, 15> kComments = {
    "hi from athens", "this track!!",          "turn it up", "first time here",  "love the lights",
    "drop it",        "who is the dj",         "greetings from berlin", "so good", "again again",
    "fire set tonight", "lets gooo",           "the colors wow", "can you play it louder", "here every night"};

struct GiftKind {
  std::string_view name;
  std::uint64_t id;
  std::uint32_t coins;
};
// By tier: under 100 coins, 100 to 9999, 10000 and more.
constexpr std::array<GiftKind, 3> kTier0 = {{{"Rose", 5655, 1}, {"Finger Heart", 5487, 5}, {"Doughnut", 5879, 30}}};
constexpr std::array<GiftKind, 3> kTier1 = {{{"Hearts", 5586, 199}, {"Money Gun", 7168, 500}, {"Galaxy", 11046, 5000}}};
constexpr std::array<GiftKind, 1> kTier2 = {{{"Lion", 6369, 30000}}};
// Chance by tier that the top fan sends a gift. Otherwise any viewer is drawn, which can be the
// top fan again.
constexpr std::array<double, 3> kTopFanChance = {0.15, 0.4, 0.5};

// Mean interval of each kind, microseconds (a quarter in a battle).
constexpr std::array<std::uint64_t, Demo::kKinds> kMeans = {4'000'000,  1'500'000,   3'000'000,  7'000'000,
                                                            45'000'000, 240'000'000, 20'000'000, 50'000'000};
// The remainder is taken of the value plus one, so both ends can occur: 75 to 150 seconds between
// battles, 10 to 20 seconds for a battle.
constexpr std::uint64_t kBattleEvery = 75'000'000;  // to twice that
constexpr std::uint64_t kBattleLasts = 10'000'000;  // to twice that

std::span<const GiftKind> tier_gifts(unsigned tier) {
  if (tier == 0) return kTier0;
  if (tier == 1) return kTier1;
  return kTier2;
}

}  // namespace

// SplitMix64: the state advances by a fixed odd step and a mixed copy is returned. Unsigned
// overflow is part of the method, and any seed works, 0 included.
std::uint64_t Demo::draw() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, so the result is at least 0 and below 1. `interval` relies
// on that to keep its logarithm finite.
double Demo::uniform() { return static_cast<double>(draw() >> 11) * 0x1.0p-53; }

// Exponentially distributed waiting time. For kind 0, a uniform draw of 0.5 gives 0.693 times 4 s,
// about 2.77 s, or about 0.69 s in a battle. The floor of 1 keeps the planned times moving
// forward.
std::uint64_t Demo::interval(std::size_t kind) {
  const double mean = static_cast<double>(kMeans[kind]) / (in_battle_ ? 4.0 : 1.0);
  return base::saturate_cast<std::uint64_t>(std::max(1.0, -std::log(1.0 - uniform()) * mean));
}

const std::string& Demo::any_viewer() { return viewers_[draw() % viewers_.size()]; }

Demo Demo::create(std::uint64_t seed, std::uint64_t now) {
  Demo demo;
  demo.state_ = seed;
  while (demo.viewers_.size() < kViewers) {
    std::string name(viewers::kFirstNames[demo.draw() % viewers::kFirstNames.size()]);
    name += '-';
    name += viewers::kWords[demo.draw() % viewers::kWords.size()];
    if (demo.uniform() < 0.5) name += std::to_string(demo.draw() % 90 + 10);
    // A repeated name is dropped and drawn again, so the name lists must allow at least `kViewers`
    // different names.
    if (std::ranges::find(demo.viewers_, name) == demo.viewers_.end()) demo.viewers_.push_back(std::move(name));
  }
  // The top fan sits at position 0 and so gets the first face, if there is one.
  demo.top_fan_ = demo.viewers_.front();
  demo.next_battle_ = now + demo.draw() % (kBattleEvery + 1) + kBattleEvery;
  demo.plan_all(now);
  return demo;
}

Demo Demo::with_faces(std::vector<recent_gifters::Face> faces) && {
  faces_ = std::move(faces);
  return std::move(*this);
}

// Runs at the start and end of each battle too, because the pending times were drawn with the
// other mean.
void Demo::plan_all(std::uint64_t now) {
  for (std::size_t kind = 0; kind < kKinds; ++kind) next_[kind] = now + interval(kind);
}

Gift Demo::gift(unsigned tier, bool opener) {
  const std::span<const GiftKind> gifts = tier_gifts(tier);
  const GiftKind& kind = gifts[draw() % gifts.size()];
  const std::uint32_t count = tier == 0 ? static_cast<std::uint32_t>(draw() % 10 + 1)
                              : tier == 1 ? static_cast<std::uint32_t>(draw() % 3 + 1)
                                          : 1;
  std::string sender;
  // For a battle opener the test stops at `opener`, so no number is drawn.
  if (opener || uniform() < kTopFanChance[std::min<std::size_t>(tier, 2)]) sender = top_fan_;
  else sender = any_viewer();

  std::optional<recent_gifters::Face> face;
  // Faces belong to viewers by position. With 5 faces, the viewers at 0 to 4 have one and the rest
  // send without. This must precede the move of `sender` below.
  const auto position = static_cast<std::size_t>(std::ranges::find(viewers_, sender) - viewers_.begin());
  if (position < faces_.size()) face = faces_[position];
  return Gift{std::move(sender), std::string(kind.name), std::move(face), kind.id, kind.coins, count};
}

Item Demo::make(std::size_t kind) {
  switch (kind) {
    case 0: return Member{any_viewer()};
    case 1: {
      std::string viewer = any_viewer();
      return Like{std::move(viewer), static_cast<std::uint32_t>(draw() % 15 + 1)};
    }
    case 2: {
      std::string viewer = any_viewer();
      return Chat{std::move(viewer), std::string(kComments[draw() % kComments.size()])};
    }
    case 3:
    case 4:
    // Kinds 3, 4 and 5 are gifts of tier 0, 1 and 2.
    case 5: return gift(static_cast<unsigned>(kind - 3), false);
    case 6: return Follow{any_viewer()};
    default: return Share{any_viewer()};
  }
}

// Returns the items grouped by kind, not sorted by time. A battle that ends here cannot restart in
// the same call, as the next one is at least 75 seconds away.
std::vector<Item> Demo::due(std::uint64_t now) {
  std::vector<Item> items;
  if (in_battle_ && now >= battle_end_) {
    in_battle_ = false;
    next_battle_ = now + draw() % (kBattleEvery + 1) + kBattleEvery;
    plan_all(now);
  }
  if (!in_battle_ && now >= next_battle_) {
    in_battle_ = true;
    battle_end_ = now + draw() % (kBattleLasts + 1) + kBattleLasts;
    plan_all(now);
    items.push_back(gift(1, true));
  }
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    std::size_t made = 0;
    while (next_[kind] <= now && made < kMaxPerKind) {
      items.push_back(make(kind));
      // Counts on from the planned time, not from `now`, so slow polling does not lower the
      // average rate.
      next_[kind] += interval(kind);
      ++made;
    }
    // After a long pause the rest of the backlog is dropped and planning resumes from `now`.
    if (made == kMaxPerKind && next_[kind] <= now) next_[kind] = now + interval(kind);
  }
  return items;
}

// Turns dashes into blanks and capitalizes each piece that starts with a to z: "blue-fox" becomes
// "Blue Fox".
std::string nickname(std::string_view name) {
  const std::string_view stem = viewers::without_trailing_digits(name);
  std::string shown;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = stem.find('-', start);
    std::string piece(stem.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (!piece.empty() && piece[0] >= 'a' && piece[0] <= 'z') piece[0] = static_cast<char>(piece[0] - 'a' + 'A');
    if (start > 0) shown += ' ';
    shown += piece;
    if (dash == std::string_view::npos) return shown;
    start = dash + 1;
  }
}

}  // namespace show::demo
