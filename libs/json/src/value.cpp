#include "json/value.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "repeats.hpp"

namespace json {

Value::Value(double d) {
  if (std::isfinite(d)) data_ = d;
}

Value Value::single(float f) {
  Value v(static_cast<double>(f));
  v.single_ = v.kind() == Kind::Float;
  return v;
}

const Value* Object::find(std::string_view key) const {
  if (order_ == KeyOrder::Ascending) {
    auto it = std::lower_bound(members_.begin(), members_.end(), key,
                               [](const Member& m, std::string_view k) { return m.key < k; });
    return it != members_.end() && it->key == key ? &it->value : nullptr;
  }
  for (const Member& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

Value* Object::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

Value& Object::set(std::string key, Value value) {
  if (order_ == KeyOrder::Ascending) {
    auto it = std::lower_bound(members_.begin(), members_.end(), key,
                               [](const Member& m, const std::string& k) { return m.key < k; });
    if (it != members_.end() && it->key == key) {
      it->value = std::move(value);
      return it->value;
    }
    return members_.insert(it, Member{std::move(key), std::move(value)})->value;
  }
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  members_.push_back(Member{std::move(key), std::move(value)});
  return members_.back().value;
}

void Object::append(std::string key, Value value) {
  if (order_ == KeyOrder::Ascending) {
    set(std::move(key), std::move(value));
    return;
  }
  members_.push_back(Member{std::move(key), std::move(value)});
}

void ObjectFiller::set(std::string key, Value value) {
  // An ascending object finds its keys by bisection already.
  if (target_.order() == KeyOrder::Ascending) {
    target_.set(std::move(key), std::move(value));
    return;
  }
  if (!indexed_) {
    indexed_ = true;
    std::size_t at = 0;
    for (const Member& m : target_) positions_.emplace(m.key, at++);  // the first of repeats, as `find` does
  }
  if (const auto found = positions_.find(key); found != positions_.end()) {
    (target_.begin() + static_cast<std::ptrdiff_t>(found->second))->value = std::move(value);
    return;
  }
  positions_.emplace(key, target_.size());
  target_.append(std::move(key), std::move(value));
}

void Object::adopt(Members&& members, bool last_wins) {
  members_ = std::move(members);
  const std::size_t n = members_.size();
  if (n < 2) return;
  if (order_ == KeyOrder::Ascending) {
    const bool strictly_ascending = std::adjacent_find(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
                                      return !(a.key < b.key);
                                    }) == members_.end();
    if (strictly_ascending) return;
    // Sorting keeps equal keys in arrival order; the last of each run wins.
    std::stable_sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (out > 0 && members_[out - 1].key == members_[i].key) {
        members_[out - 1].value = std::move(members_[i].value);
      } else {
        if (out != i) members_[out] = std::move(members_[i]);
        ++out;
      }
    }
    members_.resize(out);
    return;
  }
  if (!last_wins) return;
  const auto key_at = [&](std::size_t i) -> const std::string& { return members_[i].key; };
  if (first_repeat(n, key_at) == n) return;
  // Document order: a repeated key keeps its first place and takes the last value.
  std::unordered_map<std::string_view, std::size_t> place;
  place.reserve(n);
  std::vector<bool> drop(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const auto [first, fresh] = place.try_emplace(members_[i].key, i);
    if (fresh) continue;
    members_[first->second].value = std::move(members_[i].value);
    drop[i] = true;
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (drop[i]) continue;
    if (out != i) members_[out] = std::move(members_[i]);
    ++out;
  }
  members_.resize(out);
}

}  // namespace json
