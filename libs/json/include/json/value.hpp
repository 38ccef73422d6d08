#pragma once
// The JSON value tree: null, boolean, three number kinds kept apart (non-negative
// integer, negative integer, 64-bit float), text, array and object. A value is
// sixteen bytes; an array's or object's body lives apart, in tree storage.
//
// An object is a list of members. Whether it keeps document order or ascending
// byte order, and what becomes of a repeated key, is decided by whoever fills
// it (see json/parse.hpp); `Object::order()` tells which order it keeps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/string.hpp"
#include "json/tree_allocator.hpp"

namespace json {

enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

enum class KeyOrder : std::uint8_t {
  Document,   // members in the order they arrived
  Ascending,  // members sorted by the bytes of their keys, each key once
};

class Value;
struct Member;
namespace detail {
class ValueStack;
}
// An array's items and an object's members. Their storage comes from an arena
// while the parser builds a tree (see json/tree_allocator.hpp), which makes
// them vectors of their own type: a std::vector<Value> becomes an Array by its
// iterators, Array(v.begin(), v.end()) (or std::make_move_iterator of them).
using Array = std::vector<Value, TreeAllocator<Value>>;
using Members = std::vector<Member, TreeAllocator<Member>>;

class Object {
 public:
  // Declared here and defined below, where Member is complete.
  Object();
  explicit Object(KeyOrder order);
  Object(const Object&);
  Object(Object&&) noexcept;
  Object& operator=(const Object&);
  Object& operator=(Object&&) noexcept;
  ~Object();

  KeyOrder order() const { return order_; }
  std::size_t size() const;
  bool empty() const;

  // The value of the first member named `key`, or nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Sets `key`: an existing member keeps its place and takes the value; a new
  // one goes to the end (document order) or to its sorted place (ascending).
  Value& set(String key, Value value);
  // Appends a member even when the key is already present (kept repeats).
  // Only meaningful in document order; an ascending object sets instead.
  void append(String key, Value value);

  Members::const_iterator begin() const;
  Members::const_iterator end() const;
  Members::iterator begin();
  Members::iterator end();
  const Member& operator[](std::size_t i) const;

  // Same members in the same order (the order setting itself is not compared).
  friend bool operator==(const Object& a, const Object& b);

  // For the parser: hands over the members collected in arrival order; `order`
  // and `last_wins` say how to settle repeated keys (keep all when false).
  void adopt(Members&& members, bool last_wins);

 private:
  // The parser fills a body in place and settles it, without moving it.
  friend class TextSource;
  template <typename MemberIterator>
  Object(KeyOrder order, MemberIterator first, MemberIterator last) : members_(first, last), order_(order) {}
  void settle(bool last_wins);

  Members members_;
  KeyOrder order_ = KeyOrder::Document;
};

class Value {
 public:
  Value() noexcept : text_(String::Raw{}) { set_tag(Kind::Null); }
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool b) noexcept : text_(String::Raw{}) {
    set_tag(Kind::Bool);
    cell().word.flag = b;
  }
  template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I v) noexcept : text_(String::Raw{}) {
    if constexpr (std::is_signed_v<I>) {
      if (v < 0) {
        set_tag(Kind::Signed);
        cell().word.i = static_cast<std::int64_t>(v);
        return;
      }
    }
    set_tag(Kind::Unsigned);
    cell().word.u = static_cast<std::uint64_t>(v);
  }
  // A non-finite float cannot be written as JSON and becomes null.
  Value(double d) noexcept : text_(String::Raw{}) {
    if (std::isfinite(d)) {
      set_tag(Kind::Float);
      cell().word.d = d;
    } else {
      set_tag(Kind::Null);
    }
  }
  Value(String s) noexcept : text_(std::move(s)) {}
  Value(std::string_view s) : text_(s) {}
  Value(const std::string& s) : text_(s) {}
  Value(const char* s) : text_(s) {}
  Value(Array a);
  Value(Object o);

  Value(const Value& other);
  Value(Value&& other) noexcept : text_(String::Raw{}) {
    cell() = other.cell();
    other.set_tag(Kind::Null);
  }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() { free_container(); }  // inline: most values hold no container

  // A 32-bit float: held as its exact 64-bit value, written as the shortest
  // decimal that reads back to the same 32-bit float.
  static Value single(float f);

  Kind kind() const noexcept { return static_cast<Kind>(tag() & detail::kKindMask); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }
  // Written from a 32-bit float (see `single`).
  bool is_single() const { return (tag() & detail::kSingleFloat) != 0; }

  // nullptr when the value is of another kind.
  const bool* if_bool() const { return is_bool() ? &cell().word.flag : nullptr; }
  const std::uint64_t* if_unsigned() const { return kind() == Kind::Unsigned ? &cell().word.u : nullptr; }
  const std::int64_t* if_signed() const { return kind() == Kind::Signed ? &cell().word.i : nullptr; }
  const double* if_float() const { return kind() == Kind::Float ? &cell().word.d : nullptr; }
  const String* if_string() const { return is_string() ? &text_ : nullptr; }
  const Array* if_array() const { return is_array() ? static_cast<const Array*>(cell().word.rep) : nullptr; }
  const Object* if_object() const { return is_object() ? static_cast<const Object*>(cell().word.rep) : nullptr; }
  String* if_string() { return is_string() ? &text_ : nullptr; }
  Array* if_array() { return is_array() ? static_cast<Array*>(mutable_rep()) : nullptr; }
  Object* if_object() { return is_object() ? static_cast<Object*>(mutable_rep()) : nullptr; }

  // Equal kind and content; numbers of different kinds are never equal.
  friend bool operator==(const Value& a, const Value& b);

 private:
  detail::Cell& cell() noexcept { return text_.cell_; }
  const detail::Cell& cell() const noexcept { return text_.cell_; }
  std::uint8_t tag() const noexcept { return cell().word.tag; }
  void set_tag(Kind kind) noexcept { cell().word.tag = static_cast<std::uint8_t>(kind); }
  // Reaching inside for a change ends the container's untouched state: what it
  // holds may be moved out, replaced or regrown from the heap from now on.
  void* mutable_rep() noexcept {
    cell().word.tag &= static_cast<std::uint8_t>(~detail::kIntact);
    return cell().word.rep;
  }
  // The parser and its stack of values make values straight in their cells
  // (json/value_stack.hpp, which also makes the parsed containers).
  friend class TextSource;
  friend class detail::ValueStack;
  // A copy of the cell as it is, which leaves `from` holding what the copy
  // holds: for the parser's stack, which then forgets `from` unfreed.
  static Value relocated(const Value& from) noexcept {
    Value copy;
    copy.cell() = from.cell();
    return copy;
  }
  bool holds_container() const noexcept { return kind() == Kind::Array || kind() == Kind::Object; }
  void free_container() noexcept {
    if (holds_container()) free_body();
  }
  void free_body() noexcept;
  void free_all() noexcept {
    free_container();
    text_.free_text();
  }

  String text_;  // the cell of every kind; it holds text only for a string
};

struct Member {
  Member() = default;
  Member(String k, Value v) noexcept : key(std::move(k)), value(std::move(v)) {}
  // The key's text written straight into place, as the parser builds members.
  Member(std::in_place_t, std::string_view k, Value&& v) : key(k), value(std::move(v)) {}

  String key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

// Defined here, where Member is complete.
inline Object::Object() = default;
inline Object::Object(KeyOrder order) : order_(order) {}
inline Object::Object(const Object&) = default;
inline Object::Object(Object&&) noexcept = default;
inline Object& Object::operator=(const Object&) = default;
inline Object& Object::operator=(Object&&) noexcept = default;
inline Object::~Object() = default;
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline Members::const_iterator Object::begin() const { return members_.begin(); }
inline Members::const_iterator Object::end() const { return members_.end(); }
inline Members::iterator Object::begin() { return members_.begin(); }
inline Members::iterator Object::end() { return members_.end(); }
inline const Member& Object::operator[](std::size_t i) const { return members_[i]; }
inline bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

// Sets the members of one object one after another as `Object::set` does, but
// finds a repeated key in constant time on average: for objects that collect
// many keys, such as the `extra` members of records. Nothing else may change
// the object while a filler is in use.
class ObjectFiller {
 public:
  explicit ObjectFiller(Object& target) : target_(target) {}
  void set(String key, Value value);

 private:
  Object& target_;
  bool indexed_ = false;
  std::unordered_map<std::string, std::size_t> positions_;  // of the keys in document order
};

}  // namespace json
