// The loops over a record's keys and its array form, shared by every record:
// each record hands over a table of its keys and field readers
// (json/read.hpp), and these run once per source instead of once per record
// in every file that reads it.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

#include "json/read.hpp"

namespace json::detail {
namespace {

// Keys are a few bytes long: compared here byte by byte, where a call to
// compare them took a good part of reading a record straight from text.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

template <typename S>
bool read_table_members(S& s, void* record, const RecordTable<S>& r, std::span<bool> seen,
                        std::string_view reserved) {
  const std::size_t n = r.keys.size();
  std::optional<ObjectFiller> extras;  // made at the first unknown key that is kept
  Object rest(KeyOrder::Document);     // the keys left to a flattened record
  ObjectFiller rest_filler(rest);
  std::string_view key;
  for (int more; (more = s.next_key(key)) != 0;) {
    if (more < 0) return false;
    if (!reserved.empty() && key == reserved) return s.fail(duplicate_field(key));
    std::size_t i = 0;
    const auto names = [&](std::size_t f) {
      return same_key(r.keys[f], key) || (!r.aliases[f].empty() && same_key(r.aliases[f], key));
    };
    while (i < n && (i == r.flat || !names(i))) ++i;
    if (i == n) {
      if (r.flat < n) {
        std::string name(key);
        Value value;
        if (!s.colon() || !s.capture(value)) return false;
        rest_filler.set(std::move(name), std::move(value));
        continue;
      }
      if (r.unknown == UnknownKeys::Refuse) return s.fail(unknown_field(key, r.keys));
      if (r.unknown == UnknownKeys::Ignore) {
        if (!s.colon() || !s.skip()) return false;
        continue;
      }
      std::string name(key);
      Value value;
      if (!s.colon() || !s.capture(value)) return false;
      if (!extras) extras.emplace(r.extra(record));
      extras->set(std::move(name), std::move(value));
      continue;
    }
    if (seen[i]) return s.fail(duplicate_field(key));
    seen[i] = true;
    if (!s.colon() || !r.readers[i](s, record)) return s.close_after_error(Container::Object);
  }
  s.end_object();
  for (std::size_t i = 0; i < n; ++i)
    if (r.required[i] && !seen[i]) return s.fail(missing_field(r.keys[i]));
  if (r.flat < n) return r.read_flattened(s, record, std::move(rest));
  return true;
}

template <typename S>
bool read_table_record(S& s, void* record, const RecordTable<S>& r, std::span<bool> seen) {
  const std::size_t n = r.keys.size();
  const Peek k = s.peek();
  if (k == Peek::Object) return s.begin_object() && read_table_members(s, record, r, seen, {});
  if (k == Peek::Array && r.array_form) {
    if (!s.begin_array()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const int more = s.next_item();
      if (more < 0) return false;
      if (more == 0) {
        s.end_array();
        for (std::size_t j = i; j < n; ++j)
          if (r.required[j])
            return s.fail(invalid_length(j, fmt::format("struct {} with {} element{}", r.name, n, n == 1 ? "" : "s")));
        return true;
      }
      if (!r.readers[i](s, record)) return s.close_after_error(Container::Array);
    }
    const int more = s.next_item();
    if (more < 0) return false;
    if (more > 0) return s.fail_too_long(n);
    s.end_array();
    return true;
  }
  if (k != Peek::Bad) s.fail_invalid_type(fmt::format("struct {}", r.name));
  return false;
}

template bool read_table_members(TextSource&, void*, const RecordTable<TextSource>&, std::span<bool>,
                                 std::string_view);
template bool read_table_members(ValueSource&, void*, const RecordTable<ValueSource>&, std::span<bool>,
                                 std::string_view);
template bool read_table_record(TextSource&, void*, const RecordTable<TextSource>&, std::span<bool>);
template bool read_table_record(ValueSource&, void*, const RecordTable<ValueSource>&, std::span<bool>);

}  // namespace json::detail
