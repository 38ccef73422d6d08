#pragma once
// The JSON value tree: null, boolean, three number kinds kept apart (non-negative
// integer, negative integer, 64-bit float), text, array and object.
//
// An object is a list of members. Whether it keeps document order or ascending
// byte order, and what becomes of a repeated key, is decided by whoever fills
// it (see json/parse.hpp); `Object::order()` tells which order it keeps.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "json/tree_allocator.hpp"

namespace json {

enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

enum class KeyOrder : std::uint8_t {
  Document,   // members in the order they arrived
  Ascending,  // members sorted by the bytes of their keys, each key once
};

class Value;
struct Member;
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
  Value& set(std::string key, Value value);
  // Appends a member even when the key is already present (kept repeats).
  // Only meaningful in document order; an ascending object sets instead.
  void append(std::string key, Value value);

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
  Members members_;
  KeyOrder order_ = KeyOrder::Document;
};

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I v) {
    if constexpr (std::is_signed_v<I>) {
      if (v < 0) {
        data_ = static_cast<std::int64_t>(v);
        return;
      }
    }
    data_ = static_cast<std::uint64_t>(v);
  }
  // A non-finite float cannot be written as JSON and becomes null.
  Value(double d);
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  // A 32-bit float: held as its exact 64-bit value, written as the shortest
  // decimal that reads back to the same 32-bit float.
  static Value single(float f);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }
  // Written from a 32-bit float (see `single`).
  bool is_single() const { return single_; }

  // nullptr when the value is of another kind.
  const bool* if_bool() const { return std::get_if<bool>(&data_); }
  const std::uint64_t* if_unsigned() const { return std::get_if<std::uint64_t>(&data_); }
  const std::int64_t* if_signed() const { return std::get_if<std::int64_t>(&data_); }
  const double* if_float() const { return std::get_if<double>(&data_); }
  const std::string* if_string() const { return std::get_if<std::string>(&data_); }
  const Array* if_array() const { return std::get_if<Array>(&data_); }
  const Object* if_object() const { return std::get_if<Object>(&data_); }
  std::string* if_string() { return std::get_if<std::string>(&data_); }
  Array* if_array() { return std::get_if<Array>(&data_); }
  Object* if_object() { return std::get_if<Object>(&data_); }

  // Equal kind and content; numbers of different kinds are never equal.
  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
  bool single_ = false;
};

struct Member {
  std::string key;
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
  void set(std::string key, Value value);

 private:
  Object& target_;
  bool indexed_ = false;
  std::unordered_map<std::string, std::size_t> positions_;  // of the keys in document order
};

}  // namespace json
