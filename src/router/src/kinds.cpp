/*
 * Reads JSON values into the plain types that handlers take, or says what was found and what was
 * expected. Each reader tests the kinds it accepts in turn and leaves the rest to one type error.
 * Text, flags and numbers are copied out, while an array is lent as a pointer into the value.
 */
#include "router/kinds.hpp"

#include <utility>
#include <vector>

#include "json/error.hpp"

namespace router::kinds {
namespace {

// The value with each object's repeated keys settled: the last value, in the key's first place.
json::Value last_values(const json::Value& value) {
  if (const json::Array* items = value.if_array()) {
    json::Array copy;
    copy.reserve(items->size());
    for (const json::Value& item : *items) copy.push_back(last_values(item));
    return copy;
  }
  if (const json::Object* object = value.if_object()) {
    json::Members members;
    members.reserve(object->size());
    for (const json::Member& m : *object) members.push_back(json::Member{m.key, last_values(m.value)});
    json::Object settled(object->order());
    // The members are copied with their repeats, and the repeats are settled here:
    // {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}. Nested values were settled already by the
    // recursion above.
    settled.adopt(std::move(members), true);
    return settled;
  }
  return value;
}

}  // namespace

Read<std::string> Text::read(const json::Value& value) {
  if (const auto* text = value.if_string()) return *text;
  return std::unexpected(json::invalid_type(json::describe(value), "a string"));
}

Read<bool> Bool::read(const json::Value& value) {
  if (const auto* flag = value.if_bool()) return *flag;
  return std::unexpected(json::invalid_type(json::describe(value), "a boolean"));
}

// With a max of 255, 300 has the right type but is an invalid value, and so is -1. Text or a float
// is an invalid type.
Read<std::uint64_t> read_unsigned(const json::Value& value, std::uint64_t max, const char* name) {
  if (const auto* n = value.if_unsigned()) {
    if (*n <= max) return *n;
    return std::unexpected(json::invalid_value(json::describe_unsigned(*n), name));
  }
  if (const auto* n = value.if_signed()) return std::unexpected(json::invalid_value(json::describe_signed(*n), name));
  return std::unexpected(json::invalid_type(json::describe(value), name));
}

Read<double> F64::read(const json::Value& value) {
  if (const auto* f = value.if_float()) return *f;
  // Whole numbers are accepted too, but beyond 2^53 they may round: 9007199254740993 becomes
  // 9007199254740992.
  if (const auto* n = value.if_unsigned()) return static_cast<double>(*n);
  if (const auto* n = value.if_signed()) return static_cast<double>(*n);
  return std::unexpected(json::invalid_type(json::describe(value), "f64"));
}

Read<json::Value> Json::read(const json::Value& value) { return last_values(value); }

// The pointer is borrowed from value, which must outlive its use.
Read<const json::Array*> read_array(const json::Value& value) {
  if (const auto* array = value.if_array()) return array;
  return std::unexpected(json::invalid_type(json::describe(value), "a sequence"));
}

}  // namespace router::kinds
