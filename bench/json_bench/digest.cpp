/*
 * Reduces a parsed JSON tree to counts and hash sums of its numbers and strings, so that trees
 * from four parsers can be compared. Each public digest() goes through digest_of() to the walk()
 * overload for its library, which visits the tree recursively and feeds one Digest. Object keys
 * count as strings, while booleans, nulls and the nesting itself leave no trace: [1,[2]] and
 * [[1],2] digest alike.
 */
#include "digest.hpp"

#include <bit>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <simdjson.h>

namespace bench {
namespace {

// A 64-bit finaliser: spreads every input bit over the result, so that sums of
// hashes tell different multisets apart.
std::uint64_t mix(std::uint64_t x) {
  // Each step can be undone, so different inputs never share a result; zero stays zero.
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

// Integers are added as doubles, so that 1 and 1.0 match whichever number type a parser picked.
void walk(const json::Value& v, Digest& out) {
  if (const auto* u = v.if_unsigned()) out.add_number(static_cast<double>(*u));
  if (const auto* i = v.if_signed()) out.add_number(static_cast<double>(*i));
  if (const auto* d = v.if_float()) out.add_number(*d);
  if (const auto* s = v.if_string()) out.add_string(*s);
  if (const auto* items = v.if_array())
    for (const json::Value& item : *items) walk(item, out);
  if (const auto* object = v.if_object()) {
    for (const json::Member& m : *object) {
      out.add_string(m.key);
      walk(m.value, out);
    }
  }
}

void walk(const rapidjson::Value& v, Digest& out) {
  if (v.IsNumber()) out.add_number(v.GetDouble());
  // The explicit length keeps strings that contain a zero byte whole.
  if (v.IsString()) out.add_string({v.GetString(), v.GetStringLength()});
  if (v.IsArray())
    for (const auto& item : v.GetArray()) walk(item, out);
  if (v.IsObject()) {
    for (const auto& m : v.GetObject()) {
      out.add_string({m.name.GetString(), m.name.GetStringLength()});
      walk(m.value, out);
    }
  }
}

void walk(simdjson::dom::element v, Digest& out) {
  using simdjson::dom::element_type;
  switch (v.type()) {
    case element_type::INT64: out.add_number(static_cast<double>(std::int64_t(v))); break;
    case element_type::UINT64: out.add_number(static_cast<double>(std::uint64_t(v))); break;
    case element_type::DOUBLE: out.add_number(double(v)); break;
    case element_type::STRING: out.add_string(std::string_view(v)); break;
    case element_type::ARRAY:
      for (simdjson::dom::element item : simdjson::dom::array(v)) walk(item, out);
      break;
    case element_type::OBJECT:
      for (simdjson::dom::key_value_pair m : simdjson::dom::object(v)) {
        out.add_string(m.key);
        walk(m.value, out);
      }
      break;
    default: break;
  }
}

void walk(const nlohmann::json& v, Digest& out) {
  if (v.is_number()) out.add_number(v.get<double>());
  if (v.is_string()) out.add_string(v.get_ref<const std::string&>());
  if (v.is_array())
    for (const auto& item : v) walk(item, out);
  if (v.is_object()) {
    // Members come in sorted key order here, not in the document's, which the order-free sums
    // allow for.
    for (const auto& [key, value] : v.items()) {
      out.add_string(key);
      walk(value, out);
    }
  }
}

// The walk() overloads must stay above this template, or lookup would miss those whose argument
// types belong to other namespaces.
template <typename T>
Digest digest_of(const T& tree) {
  Digest out;
  walk(tree, out);
  return out;
}

}  // namespace

void Digest::add_number(double d) {
  ++numbers;
  // Both 0.0 and -0.0 add zero, though their bits differ, so a zero shows only in the count.
  number_hash += mix(d == 0 ? 0 : std::bit_cast<std::uint64_t>(d));
}

void Digest::add_string(std::string_view s) {
  ++strings;
  // Starts from the length and mixes after each byte, so "ab" and "ba" hash differently; an empty
  // string adds only to the count.
  std::uint64_t h = s.size();
  for (unsigned char c : s) h = mix(h ^ c);
  string_hash += h;
}

std::string Digest::describe() const {
  return fmt::format("{} numbers ({:016x}), {} strings ({:016x})", numbers, number_hash, strings, string_hash);
}

Digest digest(const json::Value& tree) { return digest_of(tree); }
Digest digest(const rapidjson::Value& tree) { return digest_of(tree); }
Digest digest(simdjson::dom::element tree) { return digest_of(tree); }
Digest digest(const nlohmann::json& tree) { return digest_of(tree); }

}  // namespace bench
