#pragma once
// A least recently used list of shared values, each checked against the
// stamp of the file it was built from and counted against a byte budget.
// The newest entry always stays, however large.
#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "render/detail/models/model_load.hpp"

namespace render {

template <class Key, class Value>
class StampedLru {
 public:
  using Stamp = std::optional<models::Stamp>;

  explicit StampedLru(std::size_t budget) : budget_(budget) {}

  // The value under `key` built with `stamp`, now the most recent; an entry
  // of the key with another stamp is dropped.
  std::shared_ptr<const Value> find(const Key& key, const Stamp& stamp) {
    std::lock_guard held(lock_);
    const auto found = std::ranges::find(entries_, key, &Entry::key);
    if (found == entries_.end()) return nullptr;
    if (found->stamp != stamp) {
      drop(found);
      return nullptr;
    }
    entries_.splice(entries_.end(), entries_, found);
    return entries_.back().value;
  }

  // Adds `value` as the most recent entry, replacing one of the same key,
  // then drops the least recent while over budget and more than one is left.
  void insert(const Key& key, const Stamp& stamp, std::shared_ptr<const Value> value, std::size_t size) {
    std::lock_guard held(lock_);
    if (const auto found = std::ranges::find(entries_, key, &Entry::key); found != entries_.end()) drop(found);
    entries_.push_back({key, stamp, std::move(value), size});
    total_ += size;
    while (total_ > budget_ && entries_.size() >= 2) drop(entries_.begin());
  }

  std::size_t size() const {
    std::lock_guard held(lock_);
    return entries_.size();
  }

 private:
  struct Entry {
    Key key;
    Stamp stamp;
    std::shared_ptr<const Value> value;
    std::size_t size = 0;
  };
  void drop(typename std::list<Entry>::iterator at) {
    total_ -= at->size;
    entries_.erase(at);
  }

  std::size_t budget_;
  std::size_t total_ = 0;
  std::list<Entry> entries_;
  mutable std::mutex lock_;
};

}  // namespace render
