#pragma once
// The record engine's reading side: one set of readers, driven by the tables
// in json/record.hpp, over either source (json/text_source.hpp,
// json/value_source.hpp). How a road differs (positions, key order, repeated
// keys, the texts of the tree and buffered rules) lives in the sources and in
// `Road`, never in the readers.
#include <algorithm>
#include <cstddef>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "json/error.hpp"
#include "json/parse.hpp"
#include "json/record.hpp"
#include "json/text_source.hpp"
#include "json/traits.hpp"
#include "json/value_source.hpp"

namespace json {

enum class Input : std::uint8_t {
  Text,  // straight from the text: errors with positions, keys in document order, a repeated record key refused
  Tree,  // parse the text into a value tree first (by `tree`), then read the tree: no positions in record errors
};

struct Road {
  Input input = Input::Text;
  // With Input::Tree: how the text becomes a tree. On both inputs: how JSON
  // kept whole in a record (json::Value, json::Object, extra maps) holds its keys.
  ParseOptions tree{};
  Rules rules = Rules::Tree;  // a tree read as a parsed tree or as buffered content
};

// The studio's records: straight from text, document order.
inline constexpr Road kTextRoad{};
// The renderer's scene text read straight: values kept whole are sorted trees.
inline constexpr Road kSceneTextRoad{Input::Text, kSortedTree};
// The renderer's value tree: ascending byte order, a repeated key's last value wins.
inline constexpr Road kTreeRoad{Input::Tree, kSortedTree};
// Buffered element content: document order, repeats kept, buffer rules.
inline constexpr Road kBufferRoad{Input::Tree, kBufferedTree, Rules::Buffer};

namespace detail {

template <typename S, typename T>
bool read_value(S& s, T& out, std::string_view integer_name = {});

template <typename S>
[[gnu::always_inline]] inline bool expect(S& s, Peek want, std::string_view what) {
  const Peek k = s.peek();
  if (k == want) return true;
  if (k != Peek::Bad) s.fail_invalid_type(what);
  return false;
}

// Inline: these run once per number, where the call is a good part of the cost.
template <typename S, typename I>
[[gnu::always_inline]] inline bool read_integer(S& s, I& out, std::string_view name) {
  if (!expect(s, Peek::Number, name)) return false;
  Number n;
  if (!s.take_number(n)) return false;
  using L = std::numeric_limits<I>;
  switch (n.kind) {
    case Kind::Unsigned:
      if (n.u > static_cast<std::uint64_t>(L::max())) return s.fail(invalid_value(describe_unsigned(n.u), name));
      out = static_cast<I>(n.u);
      return true;
    case Kind::Signed:
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(L::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      return s.fail(invalid_value(describe_signed(n.i), name));
    default:
      return s.fail(invalid_type(describe_float(n.d), name));
  }
}

template <typename S, typename F>
[[gnu::always_inline]] inline bool read_float(S& s, F& out) {
  constexpr std::string_view name = sizeof(F) == 4 ? "f32" : "f64";
  if (!expect(s, Peek::Number, name)) return false;
  Number n;
  if (!s.take_number(n)) return false;
  switch (n.kind) {
    case Kind::Unsigned: out = static_cast<F>(n.u); break;
    case Kind::Signed: out = static_cast<F>(n.i); break;
    default: out = static_cast<F>(n.d); break;
  }
  return true;
}

// Finds `name` among `names`; an unknown name fails with the variant list.
template <typename S, std::size_t N>
bool match_name(S& s, std::string_view name, const std::array<std::string_view, N>& names, std::size_t& index) {
  for (index = 0; index < N; ++index)
    if (names[index] == name) return true;
  return s.fail(unknown_variant(name, names));
}

template <typename S, typename E>
bool read_enum(S& s, E& out) {
  constexpr auto& names = shape<E>.names;
  std::string_view name;
  bool has_content = false;
  std::size_t index = 0;
  if (!s.begin_keyword(name, has_content) || !match_name(s, name, names, index)) return false;
  if (has_content && !(s.keyword_content() && s.read_unit() && s.end_keyword())) return false;
  out = static_cast<E>(index);
  return true;
}

template <typename S, typename V, std::size_t I = 0>
bool emplace_external(S& s, V& out, std::size_t index, bool has_content) {
  if constexpr (I == std::variant_size_v<V>) {
    return false;
  } else {
    if (index != I) return emplace_external<S, V, I + 1>(s, out, index, has_content);
    using A = std::variant_alternative_t<I, V>;
    A& alt = out.template emplace<I>();
    if constexpr (UnitType<A>) {
      return !has_content || (s.keyword_content() && s.read_unit() && s.end_keyword());
    } else {
      if (!has_content) return s.fail(invalid_type("unit variant", "newtype variant"));
      return s.keyword_content() && read_value(s, alt) && s.end_keyword();
    }
  }
}

template <typename S, typename V>
bool read_external(S& s, V& out) {
  std::string_view name;
  bool has_content = false;
  std::size_t index = 0;
  return s.begin_keyword(name, has_content) && match_name(s, name, shape<V>.names, index) &&
         emplace_external(s, out, index, has_content);
}

// Reads alternative `index` of an internally tagged variant from its buffer.
template <typename S, typename V, std::size_t I = 0>
bool read_buffered_alternative(S& s, V& out, std::size_t index, const Value& buffer) {
  if constexpr (I == std::variant_size_v<V>) {
    return false;
  } else {
    if (index != I) return read_buffered_alternative<S, V, I + 1>(s, out, index, buffer);
    ValueSource content(buffer, shape<V>.content, s.depth());
    if (!read_value(content, out.template emplace<I>())) return s.fail_buffered(content.take_error());
    return true;
  }
}

template <typename S, typename V>
bool read_tag(S& s, std::size_t& index) {
  constexpr auto& tagged = shape<V>;
  if (!expect(s, Peek::String, "variant identifier")) return false;
  std::string_view name;
  return s.take_string(name) && match_name(s, name, tagged.names, index);
}

// `out` is the record, a T (the field readers of all records share one type).
template <typename S, typename T, std::size_t I>
bool read_field(S& s, void* out) {
  constexpr auto& f = std::get<I>(shape<T>.fields);
  using Codec = std::remove_cvref_t<decltype(f.codec)>;
  auto& member = static_cast<T*>(out)->*(f.member);
  if constexpr (std::is_same_v<Codec, IntegerName>) return read_value(s, member, f.codec.name);
  else if constexpr (CustomCodec<Codec>) return f.codec.read(s, member);
  else return read_value(s, member);
}

template <typename S, typename T, std::size_t... I>
constexpr auto field_readers(std::index_sequence<I...>) {
  return std::array<bool (*)(S&, void*), sizeof...(I)>{&read_field<S, T, I>...};
}

template <typename S, typename T, std::size_t... I>
constexpr auto field_required(std::index_sequence<I...>) {
  [[maybe_unused]] constexpr bool text = std::is_same_v<S, TextSource>;
  return std::array<bool, sizeof...(I)>{
      (std::get<I>(shape<T>.fields).is_required || (text && std::get<I>(shape<T>.fields).is_required_in_text))...};
}

template <typename T, std::size_t... I>
constexpr std::size_t flattened_index(std::index_sequence<I...>) {
  constexpr std::array<bool, sizeof...(I)> flat{
      std::is_same_v<std::remove_cvref_t<decltype(std::get<I>(shape<T>.fields).codec)>, Flatten>...};
  static_assert(std::count(flat.begin(), flat.end(), true) <= 1, "a record flattens one record at most");
  for (std::size_t i = 0; i < flat.size(); ++i)
    if (flat[i]) return i;
  return sizeof...(I);
}

// Reads the flattened field `I` from the keys its enclosing record left over.
template <typename S, typename T, std::size_t I>
bool read_flattened(S& s, T& out, Object rest) {
  const Value left_over(std::move(rest));
  ValueSource nested(left_over, Rules::Tree, s.depth());
  if (!read_value(nested, out.*(std::get<I>(shape<T>.fields).member))) return s.fail_buffered(nested.take_error());
  return true;
}

template <typename T>
constexpr std::size_t record_size() {
  return std::remove_cvref_t<decltype(shape<T>)>::kSize;
}

template <typename T>
constexpr bool has_flattened() {
  return flattened_index<T>(std::make_index_sequence<record_size<T>()>()) < record_size<T>();
}

// What the record readers shared by every record need of one record on one
// source: its keys, which of them are required, and a reader per field. The
// loops over a record's keys and items (read_record_table.cpp) are compiled
// once per source, so that a record adds its field readers and this table to
// a file that reads it, not loops of its own.
template <typename S>
struct RecordTable {
  std::string_view name;  // errors say "struct {name}"
  std::span<const std::string_view> keys;
  std::span<const std::string_view> aliases;
  std::span<const bool> required;
  std::span<bool (*const)(S&, void*)> readers;
  std::size_t flat;  // the flattened field's position; keys.size() when there is none
  UnknownKeys unknown;
  Object& (*extra)(void* record);                      // with UnknownKeys::Collect
  bool (*read_flattened)(S&, void* record, Object rest);  // when there is a flattened field
  bool array_form;
};

// Reads the members of a record's object, which is open, up to its closing
// brace, into `record`. A key equal to `reserved` (the tag of the variant
// whose element this is, when read straight from text) fails. `seen` holds a
// false per field. For TextSource and ValueSource.
template <typename S>
bool read_table_members(S& s, void* record, const RecordTable<S>& table, std::span<bool> seen,
                        std::string_view reserved);
// Reads a record from its object or its array form.
template <typename S>
bool read_table_record(S& s, void* record, const RecordTable<S>& table, std::span<bool> seen);

template <typename T>
Object& extra_member(void* record) {
  return static_cast<T*>(record)->*(shape<T>.extra);
}

template <typename S, typename T>
bool read_flattened_rest(S& s, void* record, Object rest) {
  constexpr std::size_t kFlat = flattened_index<T>(std::make_index_sequence<record_size<T>()>());
  return read_flattened<S, T, kFlat>(s, *static_cast<T*>(record), std::move(rest));
}

template <typename S, typename T>
inline constexpr auto field_reader_table = field_readers<S, T>(std::make_index_sequence<record_size<T>()>());
template <typename S, typename T>
inline constexpr auto field_required_table = field_required<S, T>(std::make_index_sequence<record_size<T>()>());

template <typename S, typename T>
constexpr RecordTable<S> make_record_table() {
  constexpr auto& r = shape<T>;
  constexpr std::size_t N = record_size<T>();
  constexpr bool flat = has_flattened<T>();
  Object& (*extra)(void*) = nullptr;
  if constexpr (r.unknown == UnknownKeys::Collect) extra = &extra_member<T>;
  bool (*flattened)(S&, void*, Object) = nullptr;
  if constexpr (flat) flattened = &read_flattened_rest<S, T>;
  return {r.name,
          r.keys,
          r.aliases,
          field_required_table<S, T>,
          field_reader_table<S, T>,
          flattened_index<T>(std::make_index_sequence<N>()),
          r.unknown,
          extra,
          flattened,
          r.array_form && !flat};
}

template <typename S, typename T>
inline constexpr RecordTable<S> record_table = make_record_table<S, T>();

template <typename S, typename T>
bool read_record_members(S& s, T& out, std::string_view reserved = {}) {
  std::array<bool, record_size<T>()> seen{};
  return read_table_members(s, &out, record_table<S, T>, seen, reserved);
}

template <typename S, typename T>
bool read_record(S& s, T& out) {
  std::array<bool, record_size<T>()> seen{};
  return read_table_record(s, &out, record_table<S, T>, seen);
}

// Reads alternative `index` of an internally tagged variant straight from
// the text of its element, whose tag has been read; false when it cannot.
template <typename V, std::size_t I = 0>
bool read_straight_alternative(TextSource& s, V& out, std::size_t index) {
  if constexpr (I == std::variant_size_v<V>) {
    return false;
  } else {
    if (index != I) return read_straight_alternative<V, I + 1>(s, out, index);
    using A = std::variant_alternative_t<I, V>;
    if constexpr (has_flattened<A>()) {
      return false;
    } else {
      const bool was = s.use_buffer_rules(true);
      const bool read = read_record_members(s, out.template emplace<I>(), shape<V>.tag);
      s.use_buffer_rules(was);
      return read;
    }
  }
}

// An element whose tag is its first key, read without buffering it: what it
// reads is what the buffered road would. Whatever fails, or a tag further
// on, is left to the buffered road (the caller reads the element again), so
// that errors keep the texts and positions of that road.
template <typename V>
bool read_internal_straight(TextSource& s, V& out) {
  std::string_view key;
  std::size_t index = 0;
  return s.begin_object() && s.next_key(key) == 1 && key == shape<V>.tag && s.colon() &&
         read_tag<TextSource, V>(s, index) && read_straight_alternative(s, out, index);
}

template <typename S, typename V>
bool read_internal(S& s, V& out) {
  constexpr auto& tagged = shape<V>;
  const Peek k = s.peek();
  if constexpr (std::is_same_v<S, TextSource>) {
    if (k == Peek::Object) {
      const TextSource::Mark start = s.mark();
      if (read_internal_straight(s, out)) return true;
      s.rewind(start);
    }
  }
  std::size_t index = 0;
  bool have_tag = false;
  // The entry without its tag, buffered as it arrived: document order, repeats kept.
  Value buffer;
  if (k == Peek::Object) {
    if (!s.begin_object()) return false;
    Object rest(KeyOrder::Document);
    std::string_view key;
    for (int more; (more = s.next_key(key)) != 0;) {
      if (more < 0) return false;
      if (key == tagged.tag) {
        if (have_tag) return s.fail(duplicate_field(tagged.tag));
        if (!s.colon() || !read_tag<S, V>(s, index)) return false;
        have_tag = true;
        continue;
      }
      std::string name(key);
      Value value;
      if (!s.colon() || !s.capture(value, kBufferedTree)) return false;
      rest.append(std::move(name), std::move(value));
    }
    s.end_object();
    buffer = Value(std::move(rest));
  } else if (k == Peek::Array) {
    if (!s.begin_array()) return false;
    Array rest;
    for (int more; (more = s.next_item()) != 0;) {
      if (more < 0) return false;
      if (!have_tag) {
        if (!read_tag<S, V>(s, index)) return false;
        have_tag = true;
        continue;
      }
      rest.emplace_back();
      if (!s.capture(rest.back(), kBufferedTree)) return false;
    }
    s.end_array();
    buffer = Value(std::move(rest));
  } else {
    if (k != Peek::Bad) s.fail_invalid_type(fmt::format("internally tagged enum {}", tagged.name));
    return false;
  }
  if (!have_tag) return s.fail(missing_field(tagged.tag));
  return read_buffered_alternative(s, out, index, buffer);
}

// "an array of length N", spelled at compile time: fixed arrays are read
// often (every position and rotation), and the text is needed only for an error.
template <std::size_t N>
constexpr auto array_length_text = [] {
  constexpr std::string_view prefix = "an array of length ";
  constexpr std::size_t digits = [] {
    std::size_t count = 1;
    for (std::size_t n = N; n >= 10; n /= 10) ++count;
    return count;
  }();
  std::array<char, prefix.size() + digits> text{};
  std::copy(prefix.begin(), prefix.end(), text.begin());
  std::size_t n = N;
  for (std::size_t i = text.size(); i-- > prefix.size(); n /= 10) text[i] = static_cast<char>('0' + n % 10);
  return text;
}();

template <typename S, typename T, std::size_t N>
bool read_fixed_array(S& s, std::array<T, N>& out, std::string_view integer_name) {
  const std::string_view what(array_length_text<N>.data(), array_length_text<N>.size());
  if (!expect(s, Peek::Array, what) || !s.begin_array()) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const int more = s.next_item();
    if (more < 0) return false;
    if (more == 0) {
      s.end_array();
      return s.fail(invalid_length(i, what));
    }
    if (!read_value(s, out[i], integer_name)) return s.close_after_error(Container::Array);
  }
  const int more = s.next_item();
  if (more < 0) return false;
  if (more > 0) return s.fail_too_long(N);
  s.end_array();
  return true;
}

// The loop over a list's items: `clear()` once its array is open, then
// `append()` per item, which reads it at the list's end.
template <typename S, typename Clear, typename Append>
bool read_list_loop(S& s, Clear&& clear, Append&& append) {
  if (!expect(s, Peek::Array, "a sequence") || !s.begin_array()) return false;
  clear();
  for (int more; (more = s.next_item()) != 0;) {
    if (more < 0) return false;
    if (!append()) return s.close_after_error(Container::Array);
  }
  s.end_array();
  return true;
}

// The loops over a list's and a map's items for items other than numbers,
// compiled once per source like the records' (read_items.cpp): a container
// type adds the reader of one item. `entry` reads the value of `key` into
// the map, the colon first.
template <typename S>
bool read_list_items(S& s, void* list, void (*clear)(void*), bool (*append)(S&, void* list, std::string_view),
                     std::string_view integer_name);
template <typename S>
bool read_map_entries(S& s, void* map, void (*clear)(void*), bool (*entry)(S&, void* map, std::string_view key));

template <typename C>
void clear_items(void* items) {
  static_cast<C*>(items)->clear();
}

template <typename S, typename T>
bool append_item(S& s, T& out, std::string_view integer_name) {
  out.emplace_back();
  return read_value(s, out.back(), integer_name);
}

template <typename S, typename T>
bool append_list_item(S& s, void* list, std::string_view integer_name) {
  return append_item(s, *static_cast<T*>(list), integer_name);
}

template <typename S, typename M>
bool read_map_entry(S& s, void* map, std::string_view key) {
  using K = typename M::key_type;
  K k{};
  if constexpr (EnumType<K>) {
    std::size_t index = 0;
    if (!match_name(s, key, shape<K>.names, index)) return false;
    k = static_cast<K>(index);
  } else {
    k = K(key);
  }
  typename M::mapped_type v{};
  if (!s.colon() || !read_value(s, v)) return s.close_after_error(Container::Object);
  static_cast<M*>(map)->insert_or_assign(std::move(k), std::move(v));
  return true;
}

// Lists of numbers (a mesh's, a path's) keep a loop of their own: a call
// per item would be a good part of the cost of reading one.
template <typename S, typename T>
bool read_list(S& s, T& out, std::string_view integer_name) {
  if constexpr (std::is_arithmetic_v<typename T::value_type>)
    return read_list_loop(s, [&] { out.clear(); }, [&] { return append_item(s, out, integer_name); });
  else
    return read_list_items(s, &out, &clear_items<T>, &append_list_item<S, T>, integer_name);
}

template <typename S, typename M>
bool read_map(S& s, M& out) {
  return read_map_entries(s, &out, &clear_items<M>, &read_map_entry<S, M>);
}

template <typename S, typename T>
bool read_value(S& s, T& out, std::string_view integer_name) {
  if constexpr (std::is_same_v<T, bool>) {
    const Peek k = s.peek();
    if (k == Peek::Bad) return false;
    if (k != Peek::True && k != Peek::False) return s.fail_invalid_type("a boolean");
    return s.take_bool(out);
  } else if constexpr (std::is_integral_v<T>) {
    return read_integer(s, out, integer_name.empty() ? detail::integer_name<T>() : integer_name);
  } else if constexpr (std::is_floating_point_v<T>) {
    return read_float(s, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::string_view text;
    if (!expect(s, Peek::String, "a string") || !s.take_string(text)) return false;
    out.assign(text);
    return true;
  } else if constexpr (IsOptional<T>::value) {
    const Peek k = s.peek();
    if (k == Peek::Bad) return false;
    if (k == Peek::Null) {
      out.reset();
      return s.take_null();
    }
    return read_value(s, out.emplace(), integer_name);
  } else if constexpr (IsVector<T>::value) {
    return read_list(s, out, integer_name);
  } else if constexpr (IsStdArray<T>::value) {
    return read_fixed_array(s, out, integer_name);
  } else if constexpr (IsMap<T>::value) {
    return read_map(s, out);
  } else if constexpr (std::is_same_v<T, Value>) {
    return s.peek() != Peek::Bad && s.capture(out);
  } else if constexpr (std::is_same_v<T, Object>) {
    Value v;
    if (!expect(s, Peek::Object, "a map") || !s.capture(v)) return false;
    out = std::move(*v.if_object());
    return true;
  } else if constexpr (RecordType<T>) {
    return read_record(s, out);
  } else if constexpr (EnumType<T>) {
    return read_enum(s, out);
  } else if constexpr (InternalVariant<T>) {
    return read_internal(s, out);
  } else if constexpr (ExternalVariant<T>) {
    return read_external(s, out);
  } else {
    static_assert(Declared<T>, "declare json::shape<T> for this type");
    return false;
  }
}

}  // namespace detail

// For custom field codecs: reads the source's next value into `out` by the
// readers of its type, with the source's own road rules and positions.
template <typename S, typename T>
bool read_next(S& source, T& out) {
  return detail::read_value(source, out);
}

// Reads a T from a value tree: by the parsed tree's rules, or as buffered content.
// (A template so that text never converts to a Value on the way in.)
template <typename T, typename V>
  requires std::is_same_v<V, Value>
std::expected<T, Error> read(const V& value, Rules rules = Rules::Tree) {
  T out{};
  ValueSource source(value, rules);
  if (!detail::read_value(source, out)) return std::unexpected(source.take_error());
  return out;
}

// Reads a T from JSON text along `road`.
template <typename T>
std::expected<T, Error> read(std::string_view text, const Road& road = kTextRoad) {
  if (road.input == Input::Tree) {
    auto tree = parse(text, road.tree);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return read<T>(*tree, road.rules);
  }
  T out{};
  TextSource source(text, road.tree);
  if (!detail::read_value(source, out) || !source.finish()) return std::unexpected(source.take_error());
  return out;
}

}  // namespace json
