#pragma once
// The walk behind `plan`: the effect-channel plan laid out phrase by phrase
// from bar 0, with every piece of bookkeeping the next phrase needs, so that
// a walk kept from an earlier call goes on exactly where a replay would.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/fx_plan.hpp"

namespace core::fx_channels {

// A list of distinct channels held in place (no channel list is longer).
class ChannelList {
 public:
  void push_back(Channel channel) { items_[size_++] = channel; }
  void erase(Channel channel);
  bool contains(Channel channel) const;
  void sort();
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const Channel* begin() const { return items_.data(); }
  const Channel* end() const { return items_.data() + size_; }
  Channel& back() { return items_[size_ - 1]; }
  friend bool operator==(const ChannelList& a, const ChannelList& b);

 private:
  std::array<Channel, kChannelCount> items_{};
  std::size_t size_ = 0;
};

class Replay {
 public:
  Replay(const Channels& channels, std::uint64_t seed);

  // Lays out phrases until one holds bar `until` (at least one in all).
  void extend(std::uint32_t until);

  // The plan through the phrase that holds `until`, from what is laid out.
  PlanView prefix(std::uint32_t until) const;

 private:
  // What the walk knows of one channel.
  struct Book {
    std::uint32_t ready = 0;
    std::uint32_t runs = 0;
    std::optional<std::uint32_t> last_end;
  };

  void next_phrase();
  std::uint8_t kind_at(std::uint64_t j, std::uint32_t b, float q) const;
  std::optional<Channel> weighted_pick(const ChannelList& from, std::uint32_t at, std::uint64_t draw) const;
  float pick_weight(Channel channel, std::uint32_t at) const;
  void place_run(Channel channel, std::uint32_t start, std::uint32_t end);
  void fill(std::uint64_t j, std::uint32_t start, std::uint32_t end, std::uint8_t kind);

  // Fixed by the record and seed.
  ChannelList active_;
  std::vector<std::uint32_t> lengths_;
  std::array<ChannelCfg, kChannelCount> cfg_{};
  std::uint64_t hash_ = 0;
  float d0_ = 0.0f;
  float d1_ = 0.0f;
  float fill_chance_ = 0.0f;
  float big_chance_ = 0.0f;
  std::uint64_t big_min_ = 0;
  std::uint64_t big_span_ = 1;

  // The walk so far.
  std::array<Book, kChannelCount> books_{};
  std::uint64_t sparse_bars_ = 0;  // bars spent in kind-0 phrases
  std::uint64_t dense_bars_ = 0;   // bars spent in kind-2 phrases
  std::uint64_t next_big_ = 0;
  std::uint64_t phrase_index_ = 0;
  std::uint32_t bar_ = 0;  // where the next phrase starts
  Plan plan_;
  std::vector<std::size_t> runs_through_;  // per phrase, the runs placed up to its end
};

}  // namespace core::fx_channels
