#pragma once
// Declaring how a type is read and written: one table per type, held in
// `json::shape<T>`. Readers (json/read.hpp), writers (json/write_record.hpp)
// and the "expected one of" key lists all come from that table.
#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include "json/source.hpp"
#include "json/value.hpp"

namespace json {

struct Undeclared {};

// Specialise for each record, enumeration and tagged variant:
//   template <> inline constexpr auto json::shape<Crop> = json::record(...);
template <typename T>
inline constexpr Undeclared shape{};

template <typename T>
concept Declared = !std::is_same_v<std::remove_cvref_t<decltype(shape<T>)>, Undeclared>;

// The alternative of a tagged variant that carries no data.
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};

// ---- fields ----

// Reads the member by its type (the default).
struct Deduced {};
// Reads an integer member (or the integers inside an optional, list or array)
// but names it differently in errors, e.g. "usize" for list positions.
struct IntegerName {
  std::string_view name;
};
inline constexpr IntegerName as_index{"usize"};

struct NeverOmit {
  template <typename M>
  constexpr bool operator()(const M&) const {
    return false;
  }
};

template <typename T, typename M, typename Codec = Deduced, typename Omit = NeverOmit>
struct Field {
  using record_type = T;
  using member_type = M;

  std::string_view key;
  M T::*member;
  Codec codec{};
  Omit omit{};
  bool is_required = false;       // absent fails with "missing field"
  bool is_required_in_text = false;  // absent fails in JSON text only; a value tree may leave it out
  bool writes_null_when_none = false;  // an empty optional is written as null instead of left out
  std::string_view alias{};            // a second key read into the member; never written

  constexpr Field required() const {
    Field f = *this;
    f.is_required = true;
    return f;
  }
  // A key a document must hold but a message built as a value tree may leave
  // out, its member keeping the default.
  constexpr Field required_in_text() const {
    Field f = *this;
    f.is_required_in_text = true;
    return f;
  }
  constexpr Field null_when_none() const {
    Field f = *this;
    f.writes_null_when_none = true;
    return f;
  }
  // Also reads the member from `other`; both keys in one object is a repeat.
  constexpr Field also_read_as(std::string_view other) const {
    Field f = *this;
    f.alias = other;
    return f;
  }
  // Leaves the key out of written JSON when `predicate(member)` holds.
  template <typename P>
  constexpr Field<T, M, Codec, P> omit_when(P predicate) const {
    return {key, member, codec, predicate, is_required, is_required_in_text, writes_null_when_none, alias};
  }
};

// A key that may be absent (its member initialiser is its default) unless
// `.required()` is added. `codec` is Deduced, `as_index`, or an object with
//   template <class Source> bool read(Source&, M&) const;  Value to_value(const M&) const;
// whose read may hand over to json::read_next(source, member) (json/read.hpp).
template <typename T, typename M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
  return {key, member};
}
template <typename T, typename M, typename Codec>
constexpr Field<T, M, Codec> field(std::string_view key, M T::*member, Codec codec) {
  return {key, member, codec};
}

// A nested record whose keys are the enclosing record's own: written into the
// enclosing object in its place, and read from the keys the enclosing record
// does not list (after its own, so the nested record's required keys must be
// among those). A record with one is read from objects only.
struct Flatten {};
template <typename T, typename M>
constexpr Field<T, M, Flatten> flattened(M T::*member) {
  return {{}, member};
}

// ---- records ----

enum class UnknownKeys : std::uint8_t {
  Refuse,   // "unknown field `k`, expected ..." (the default)
  Ignore,   // skipped
  Collect,  // kept in an `extra` member (document order; a repeat keeps its place, last value wins)
};

template <typename T, typename... F>
struct Record {
  static constexpr std::size_t kSize = sizeof...(F);

  std::string_view name;  // errors say "struct {name}"
  std::tuple<F...> fields;
  std::array<std::string_view, kSize> keys;
  std::array<std::string_view, kSize> aliases;  // empty where a field has none
  UnknownKeys unknown = UnknownKeys::Refuse;
  Object T::*extra = nullptr;
  bool array_form = true;  // also read from an array of values in key order

  constexpr Record ignore_unknown() const {
    Record r = *this;
    r.unknown = UnknownKeys::Ignore;
    return r;
  }
  constexpr Record collect_unknown(Object T::*member) const {
    Record r = *this;
    r.unknown = UnknownKeys::Collect;
    r.extra = member;
    return r;
  }
  constexpr Record objects_only() const {
    Record r = *this;
    r.array_form = false;
    return r;
  }
};

namespace detail {
template <typename... F>
struct FirstRecordType {
  using type = void;
};
template <typename F0, typename... F>
struct FirstRecordType<F0, F...> {
  using type = typename F0::record_type;
};
}  // namespace detail

// The record type comes from the fields; a record without fields names it:
// json::record<Off>("Off").
template <typename T = void, typename... F>
constexpr auto record(std::string_view name, F... fields) {
  using R = std::conditional_t<std::is_void_v<T>, typename detail::FirstRecordType<F...>::type, T>;
  static_assert(!std::is_void_v<R>, "a record without fields must name its type: json::record<T>(name)");
  static_assert((std::is_same_v<typename F::record_type, R> && ...), "every field must belong to the record");
  return Record<R, F...>{name, std::tuple<F...>(fields...), {fields.key...}, {fields.alias...}};
}

// ---- enumerations (keywords without data) ----

// Enumerators are the positions 0, 1, ... of the names in declaration order.
template <typename E, std::size_t N>
struct Enumeration {
  std::array<std::string_view, N> names;
};

template <typename E, typename... S>
constexpr Enumeration<E, sizeof...(S)> enumeration(S... names) {
  static_assert(std::is_enum_v<E>);
  return {{std::string_view(names)...}};
}

// ---- tagged variants ----

// A std::variant whose alternatives are named in order. Written as
// {"<tag>": "<name>", ...the alternative's record keys...}; read from that
// object (the tag anywhere) or from an array whose first item is the name and
// whose other items are the record's array form. `name` gives the error text
// "internally tagged enum {name}". Every alternative is a declared record.
template <typename V, std::size_t N>
struct InternallyTagged {
  std::string_view name;
  std::string_view tag;
  std::array<std::string_view, N> names;
  // How an alternative is read from its element once the tag is taken: as
  // buffered content ("N elements in sequence" for an array too long), or
  // as a parsed tree ("fewer elements in array").
  Rules content = Rules::Buffer;

  constexpr InternallyTagged content_as_tree() const {
    InternallyTagged t = *this;
    t.content = Rules::Tree;
    return t;
  }
};

template <typename V, typename... S>
constexpr InternallyTagged<V, sizeof...(S)> internally_tagged(std::string_view name, std::string_view tag, S... names) {
  static_assert(std::variant_size_v<V> == sizeof...(S), "one name per alternative");
  return {name, tag, {std::string_view(names)...}};
}

// A std::variant read as a keyword: "name" for an alternative of type `Unit`
// (or std::monostate), {"name": data} for any other alternative.
template <typename V, std::size_t N>
struct ExternallyTagged {
  std::array<std::string_view, N> names;
};

template <typename V, typename... S>
constexpr ExternallyTagged<V, sizeof...(S)> externally_tagged(S... names) {
  static_assert(std::variant_size_v<V> == sizeof...(S), "one name per alternative");
  return {{std::string_view(names)...}};
}

}  // namespace json
