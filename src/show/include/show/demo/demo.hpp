#pragma once
// The practice show's invented audience: 40 viewers who join, like, chat,
// follow, share and send gifts at random but realistic rates, with short
// battle phases in which everything comes four times as often. A pure value:
// the same seed and the same times give the same items. All randomness is one
// SplitMix64 state, drawn in a fixed order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "recent_gifters/practice_faces.hpp"
#include "show/viewers/names.hpp"

namespace show::demo {

struct Member {
  std::string viewer;
  friend bool operator==(const Member&, const Member&) = default;
};
struct Like {
  std::string viewer;
  std::uint32_t count = 1;  // 1 to 15
  friend bool operator==(const Like&, const Like&) = default;
};
struct Chat {
  std::string viewer;
  std::string comment;
  friend bool operator==(const Chat&, const Chat&) = default;
};
struct Gift {
  std::string sender;
  std::string gift;
  std::optional<recent_gifters::Face> face;  // the sender's, when it has one
  std::uint64_t gift_id = 0;
  std::uint32_t coins = 0;  // per gift
  std::uint32_t count = 1;
  friend bool operator==(const Gift&, const Gift&) = default;
};
struct Follow {
  std::string viewer;
  friend bool operator==(const Follow&, const Follow&) = default;
};
struct Share {
  std::string viewer;
  friend bool operator==(const Share&, const Share&) = default;
};
using Item = std::variant<Member, Like, Chat, Gift, Follow, Share>;

// Times are microseconds since the practice run began.
class Demo {
 public:
  static constexpr std::size_t kViewers = 40;
  static constexpr std::size_t kKinds = 8;  // member, like, chat, gift tiers 0 to 2, follow, share
  static constexpr std::size_t kMaxPerKind = 20;

  // The audience for `seed`, with the first battle and every kind planned from `now`.
  static Demo create(std::uint64_t seed, std::uint64_t now);
  // The same audience; viewer i wears face i where there is one.
  Demo with_faces(std::vector<recent_gifters::Face> faces) &&;

  // Everything due by `now`, in order: a battle's change first, then each
  // kind in kind order, at most 20 items of a kind (a longer backlog is dropped).
  std::vector<Item> due(std::uint64_t now);
  // A gift of tier 0 (under 100 coins), 1 (under 10000) or 2; the battle
  // opener always comes from the top fan.
  Gift gift(unsigned tier, bool opener);
  // Plans the next time of every kind from `now`, at the current rate.
  void plan_all(std::uint64_t now);

  const std::vector<std::string>& viewers() const { return viewers_; }
  bool in_battle() const { return in_battle_; }
  std::uint64_t battle_end() const { return battle_end_; }
  std::uint64_t next_battle() const { return next_battle_; }
  std::uint64_t next_time(std::size_t kind) const { return next_[kind]; }

 private:
  std::uint64_t draw();
  double uniform();
  std::uint64_t interval(std::size_t kind);
  const std::string& any_viewer();
  Item make(std::size_t kind);

  std::vector<std::string> viewers_;
  std::string top_fan_;
  std::vector<recent_gifters::Face> faces_;
  std::uint64_t state_ = 0;
  bool in_battle_ = false;
  std::uint64_t battle_end_ = 0;
  std::uint64_t next_battle_ = 0;
  std::array<std::uint64_t, kKinds> next_{};
};

// The display form of a viewer name: trailing digits dropped, each piece
// between "-" capitalised, joined with spaces ("luna-beats42" is "Luna Beats").
std::string nickname(std::string_view name);

}  // namespace show::demo
