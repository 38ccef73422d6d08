#include "json/value.hpp"

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_map>

#include "repeats.hpp"

namespace json {
namespace {

template <typename Body>
void* new_rep(Body&& body) {
  return new (detail::tree_allocate(sizeof(Body))) Body(std::move(body));
}

template <typename Body>
void delete_rep(void* rep) noexcept {
  static_cast<Body*>(rep)->~Body();
  detail::tree_deallocate(rep);
}

}  // namespace

// Until its body is in place a value is null, so that a failed allocation
// leaves nothing for the destructors to free.
Value::Value(Array a) : Value() {
  cell().word.rep = new_rep(std::move(a));
  set_tag(Kind::Array);
}

Value::Value(Object o) : Value() {
  cell().word.rep = new_rep(std::move(o));
  set_tag(Kind::Object);
}

Value::Value(const Value& other) : Value() {
  switch (other.kind()) {
    case Kind::String: text_.assign(other.text_.view()); return;
    case Kind::Array:
      cell().word.rep = new_rep(Array(*other.if_array()));
      set_tag(Kind::Array);
      return;
    case Kind::Object:
      cell().word.rep = new_rep(Object(*other.if_object()));
      set_tag(Kind::Object);
      return;
    default: cell() = other.cell();
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    free_all();
    cell() = other.cell();
    other.set_tag(Kind::Null);
  }
  return *this;
}

void Value::free_body() noexcept {
  if ((tag() & detail::kIntact) != 0) {
    detail::release_arena_pieces(cell().word.rep, cell().word.pieces);
  } else if (kind() == Kind::Array) {
    delete_rep<Array>(cell().word.rep);
  } else {
    delete_rep<Object>(cell().word.rep);
  }
}

Value Value::single(float f) {
  Value v(static_cast<double>(f));
  if (v.kind() == Kind::Float) v.cell().word.tag |= detail::kSingleFloat;
  return v;
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return *a.if_bool() == *b.if_bool();
    case Kind::Unsigned: return *a.if_unsigned() == *b.if_unsigned();
    case Kind::Signed: return *a.if_signed() == *b.if_signed();
    case Kind::Float: return *a.if_float() == *b.if_float();
    case Kind::String: return a.text_ == b.text_;
    case Kind::Array: return *a.if_array() == *b.if_array();
    case Kind::Object: return *a.if_object() == *b.if_object();
  }
  return false;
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

Value& Object::set(String key, Value value) {
  if (order_ == KeyOrder::Ascending) {
    auto it = std::lower_bound(members_.begin(), members_.end(), key,
                               [](const Member& m, const String& k) { return m.key < k; });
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

void Object::append(String key, Value value) {
  if (order_ == KeyOrder::Ascending) {
    set(std::move(key), std::move(value));
    return;
  }
  members_.push_back(Member{std::move(key), std::move(value)});
}

void ObjectFiller::set(String key, Value value) {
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
  settle(last_wins);
}

void Object::settle(bool last_wins) {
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
  const auto key_at = [&](std::size_t i) -> std::string_view { return members_[i].key; };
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
