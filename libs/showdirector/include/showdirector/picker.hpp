#pragma once
// The moment picker: turns gifts, joins, likes milestones, hands, drops and the
// music's downbeats into moments for the director, with cooldowns, and
// schedules the takeovers of big gifts (one waits, up to 8 queue, each is
// followed by a quiet gap). It also keeps the show's counters and hold flag.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "showdirector/types.hpp"

namespace showdirector::picker {

using types::Time;

// The cooldowns, with their lengths: small gift 0.4 s, medium gift 2 s, join
// wave 4 s, likes milestone 20 s, drop 8 s.
enum class Kind : std::uint8_t { SmallGift, MediumGift, JoinWave, Likes, Drop };

namespace moment {
// A gift of value under 100.
struct Spark {
  std::string user;
  friend bool operator==(const Spark&, const Spark&) = default;
};
// A gift of value 100 to 999, or a big gift that could not wait.
struct Power {
  std::string user;
  friend bool operator==(const Power&, const Power&) = default;
};
// A big gift's takeover (a finale from value 10,000); `on_beat` when it fired on a downbeat.
struct Takeover {
  std::string user;
  bool finale = false;
  bool on_beat = false;
  friend bool operator==(const Takeover&, const Takeover&) = default;
};
struct JoinWave {
  std::uint32_t count = 0;
  friend bool operator==(const JoinWave&, const JoinWave&) = default;
};
struct Likes {
  std::uint64_t total = 0;
  friend bool operator==(const Likes&, const Likes&) = default;
};
struct FastHands {
  friend bool operator==(const FastHands&, const FastHands&) = default;
};
struct Drop {
  friend bool operator==(const Drop&, const Drop&) = default;
};
}  // namespace moment

using Moment = std::variant<moment::Spark, moment::Power, moment::Takeover, moment::JoinWave, moment::Likes,
                            moment::FastHands, moment::Drop>;

// A big gift waiting for its takeover.
struct Waiting {
  std::string user;
  Time due = 0;
  bool finale = false;
  friend bool operator==(const Waiting&, const Waiting&) = default;
};

// A big gift queued behind the waiting one.
struct Pending {
  std::string user;
  Time expires = 0;
  bool finale = false;
};

// Plain value owned by the director; every time comes in as an argument.
class Picker {
 public:
  static constexpr std::size_t kQueueLimit = 8;

  // A gift of `value` coins (coins × count): a spark, a power, or none when a
  // cooldown runs, the show holds, or a big gift starts waiting or queues.
  std::optional<Moment> gift(std::string_view user, std::uint64_t value, Time now);
  // A music beat: the tempo (taken when above 20 and finite), then a waiting
  // takeover on a downbeat, a join wave, a likes milestone on a downbeat.
  std::vector<Moment> beat(bool downbeat, Time now, float bpm);
  // Queued gifts that waited 30 s become powers; a due takeover fires; after a
  // gap the next queued gift starts waiting.
  std::vector<Moment> tick(Time now);
  // Drops the waiting takeover, the queue, the joins and the milestone.
  void clear();

  // Likes add to the show's total; crossing one or more thousands sets the
  // milestone to the highest thousand reached (replacing one not yet shown).
  void add_likes(std::uint64_t count);
  // One more viewer joined (the count stops at its maximum).
  void add_join();
  // A hands reading: hands go up at level 6 and down below 2.5 (NaN keeps them
  // up, never raises them). Raising them gives FastHands unless the show holds
  // or the 8-s hands cooldown runs.
  std::optional<Moment> hands(double level, Time now);
  // A music drop: Drop unless the show holds or the 8-s drop cooldown runs.
  std::optional<Moment> drop(Time now);

  bool hold() const { return hold_; }
  void toggle_hold() { hold_ = !hold_; }
  double bpm() const { return bpm_; }
  std::uint64_t likes_total() const { return likes_total_; }
  std::optional<std::uint64_t> milestone() const { return milestone_; }
  std::uint32_t joins() const { return joins_; }
  bool hands_up() const { return hands_up_; }
  const std::optional<Waiting>& takeover() const { return takeover_; }
  std::size_t queued() const { return queue_.size(); }
  Time gap_until() const { return gap_until_; }
  bool cooling(Kind kind, Time now) const;

 private:
  struct Cooldown {
    Kind kind;
    Time until;
  };

  void start_cooldown(Kind kind, Time now);
  Time eight_beats() const;
  moment::Takeover fire_takeover(Time now, bool on_beat);

  bool hold_ = false;
  double bpm_ = 120;
  std::vector<Cooldown> cooldowns_;
  std::optional<Waiting> takeover_;
  std::deque<Pending> queue_;
  Time gap_until_ = 0;
  std::uint64_t likes_total_ = 0;
  std::optional<std::uint64_t> milestone_;
  std::uint32_t joins_ = 0;
  bool hands_up_ = false;
  Time hands_cooldown_ = 0;
};

}  // namespace showdirector::picker
