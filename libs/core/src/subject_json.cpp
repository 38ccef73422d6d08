// The value-tree merge and blend behind the subject's face overrides and the
// face ease. Object keys are always visited in ascending byte order, whatever
// order an object was read in, so the result never depends on how a document
// was written.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/subject.hpp"

namespace core::subject {
namespace {

// The pointers refer into the object, so it must not change while the list is in use. Objects
// already kept in ascending order skip the sort.
std::vector<const json::Member*> ascending(const json::Object& object) {
  std::vector<const json::Member*> members;
  members.reserve(object.size());
  for (const auto& member : object) members.push_back(&member);
  if (object.order() != json::KeyOrder::Ascending)
    std::ranges::stable_sort(members, {}, [](const json::Member* m) { return m->key.view(); });
  return members;
}

// A copy whose objects, at every depth, keep their keys in ascending order.
json::Value sorted_copy(const json::Value& value) {
  if (const auto* object = value.if_object()) {
    json::Object out(json::KeyOrder::Ascending);
    for (const auto* member : ascending(*object)) out.set(member->key, sorted_copy(member->value));
    return out;
  }
  // Array order carries meaning and is kept; only the objects inside the items are reordered.
  if (const auto* array = value.if_array()) {
    json::Array out;
    out.reserve(array->size());
    for (const auto& item : *array) out.push_back(sorted_copy(item));
    return out;
  }
  return value;
}

// Only for numbers: the last line dereferences the float pointer without a test.
double as_double(const json::Value& number) {
  if (const auto* u = number.if_unsigned()) return static_cast<double>(*u);
  if (const auto* i = number.if_signed()) return static_cast<double>(*i);
  return *number.if_float();
}

}  // namespace

// Objects merge key by key and everything else is replaced whole, arrays included. Merging
// {"a":{"y":5}} into {"a":{"x":1,"y":2}} gives {"a":{"x":1,"y":5}}. A null in the patch is written
// as a value; it does not remove the key.
void merge_json(json::Value& target, const json::Value& patch) {
  const auto* patch_object = patch.if_object();
  auto* target_object = target.if_object();
  if (patch_object == nullptr || target_object == nullptr) {
    target = sorted_copy(patch);
    return;
  }
  for (const auto* member : ascending(*patch_object)) {
    json::Value* entry = target_object->find(member->key.view());
    // A missing key gets a default value first, so the recursive call has an entry to fill from
    // the patch.
    if (entry == nullptr) entry = &target_object->set(member->key, json::Value());
    merge_json(*entry, member->value);
  }
}

json::Value blend_json(const json::Value& a, const json::Value& b, double t) {
  const json::Value& nearer = t < 0.5 ? a : b;
  if (a.is_number() && b.is_number()) {
    // Two integers switch at the halfway point and are not interpolated, so 2 and 5 at t = 0.4
    // give 2. One float among the two is enough for a blend.
    if (a.kind() != json::Kind::Float && b.kind() != json::Kind::Float) return nearer;
    const double from = as_double(a);
    const double x = from + t * (as_double(b) - from);
    // JSON has no form for NaN or infinity, so a blend that overflows gives the end value.
    return std::isfinite(x) ? json::Value(x) : b;
  }
  const auto* array_a = a.if_array();
  const auto* array_b = b.if_array();
  if (array_a != nullptr && array_b != nullptr && array_a->size() == array_b->size()) {
    json::Array out;
    out.reserve(array_a->size());
    for (std::size_t i = 0; i < array_a->size(); ++i) out.push_back(blend_json((*array_a)[i], (*array_b)[i], t));
    return out;
  }
  const auto* object_a = a.if_object();
  const auto* object_b = b.if_object();
  if (object_a != nullptr && object_b != nullptr) {
    // The nearer side decides which keys exist. A key found only on the farther side is absent
    // until t crosses 0.5.
    const json::Object& keys = t < 0.5 ? *object_a : *object_b;
    const json::Object& other = t < 0.5 ? *object_b : *object_a;
    json::Object out(json::KeyOrder::Ascending);
    for (const auto* member : ascending(keys)) {
      const json::Value* paired = other.find(member->key.view());
      if (paired == nullptr) {
        out.set(member->key, sorted_copy(member->value));
      } else {
        const bool keys_are_a = &keys == object_a;
        // t is measured from a, so the arguments go back in a, b order even when the keys come
        // from b. From 10.0 to 20.0 at t = 0.75 this gives 17.5; swapped it would give 12.5.
        out.set(member->key, keys_are_a ? blend_json(member->value, *paired, t) : blend_json(*paired, member->value, t));
      }
    }
    return out;
  }
  // Reached by strings, booleans, nulls, values of different kinds and arrays of unequal length,
  // none of which have a midpoint.
  return sorted_copy(nearer);
}

}  // namespace core::subject
