/*
 * Entries carry a size stated by the caller and a tick from one counter that both lookups and
 * inserts advance, so the smallest tick marks the entry unused longest. Lookups write too and
 * nothing locks, so calls from several threads need outside ordering.
 */
#pragma once
// A byte-budgeted least-recently-used cache of shared values. The newest
// entry always stays, even when it alone is over the budget; evicting drops
// only the cache's reference.
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace render_text::mesh {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class BudgetCache {
 public:
  explicit BudgetCache(std::uint64_t budget) : budget_(budget) {}

  std::shared_ptr<const Value> get(const Key& key) {
    ++tick_;
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.tick = tick_;
    return it->second.value;
  }

  void insert(const Key& key, std::shared_ptr<const Value> value, std::uint64_t size) {
    ++tick_;
    auto [it, added] = entries_.try_emplace(key);
    // Replacing a key takes its old size off first: a total of 30 with 10 replaced by 4 ends at
    // 24.
    if (!added) total_ -= it->second.size;
    it->second = Entry{std::move(value), size, tick_};
    total_ += size;
    while (total_ > budget_ && entries_.size() > 1) {
      auto oldest = entries_.begin();
      // The entry just inserted holds the highest tick, so this scan cannot choose it while
      // another remains.
      for (auto e = entries_.begin(); e != entries_.end(); ++e)
        if (e->second.tick < oldest->second.tick) oldest = e;
      total_ -= oldest->second.size;
      entries_.erase(oldest);
    }
  }

  std::size_t size() const { return entries_.size(); }
  std::uint64_t total_bytes() const { return total_; }

 private:
  struct Entry {
    std::shared_ptr<const Value> value;
    std::uint64_t size = 0;
    std::uint64_t tick = 0;
  };
  std::unordered_map<Key, Entry, Hash> entries_;
  std::uint64_t tick_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t budget_;
};

}  // namespace render_text::mesh
