#pragma once
// The JSON argument kinds a command can declare, each with its reader. A
// reader takes the member's value and gives the decoded value or the reader's
// description of the mismatch, which the router puts after "invalid args …: ".
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "json/read.hpp"
#include "json/value.hpp"

namespace router::kinds {

template <typename T>
using Read = std::expected<T, std::string>;

struct Text {
  using type = std::string;
  static Read<type> read(const json::Value& value);
};

struct Bool {
  using type = bool;
  static Read<type> read(const json::Value& value);
};

// An unsigned integer of at most `max`; `name` ("u8", …) names the kind in a mismatch.
Read<std::uint64_t> read_unsigned(const json::Value& value, std::uint64_t max, const char* name);

// An unsigned integer that must fit `T`.
template <typename T, const char* Name>
struct Unsigned {
  using type = T;
  static Read<type> read(const json::Value& value) {
    auto v = read_unsigned(value, static_cast<std::uint64_t>(static_cast<T>(-1)), Name);
    if (!v) return std::unexpected(std::move(v.error()));
    return static_cast<T>(*v);
  }
};

inline constexpr char kU8[] = "u8";
inline constexpr char kU16[] = "u16";
inline constexpr char kU32[] = "u32";
inline constexpr char kU64[] = "u64";
inline constexpr char kUsize[] = "usize";
using U8 = Unsigned<std::uint8_t, kU8>;
using U16 = Unsigned<std::uint16_t, kU16>;
using U32 = Unsigned<std::uint32_t, kU32>;
using U64 = Unsigned<std::uint64_t, kU64>;
using Size = Unsigned<std::size_t, kUsize>;

// Any JSON number, read as a 64-bit float.
struct F64 {
  using type = double;
  static Read<type> read(const json::Value& value);
};

// Any JSON value at all, passed on with a repeated key's last value in the
// key's first place, as a plain argument takes it.
struct Json {
  using type = json::Value;
  static Read<type> read(const json::Value& value);
};

// A JSON array whose every item is read with `Item`.
Read<const json::Array*> read_array(const json::Value& value);

template <typename Item>
struct ListOf {
  using type = std::vector<typename Item::type>;
  static Read<type> read(const json::Value& value) {
    auto array = read_array(value);
    if (!array) return std::unexpected(std::move(array.error()));
    type items;
    items.reserve((*array)->size());
    for (const json::Value& item : **array) {
      auto read = Item::read(item);
      if (!read) return std::unexpected(std::move(read.error()));
      items.push_back(std::move(*read));
    }
    return items;
  }
};

// A record read with its own JSON shape from the member as sent, so the
// record's own rules apply (a key given twice is refused); a mismatch fails
// with the reader's message.
template <typename T>
struct Record {
  using type = T;
  static Read<T> read(const json::Value& value) {
    auto record = json::read<T>(value);
    if (!record) return std::unexpected(std::move(record.error().message));
    return std::move(*record);
  }
};

// A record of another subsystem whose reader has not landed in this build: the
// member must be present and is passed on as the JSON value it holds. The
// owning subsystem replaces it with the record's own reader.
using PendingRecord = Json;

}  // namespace router::kinds
