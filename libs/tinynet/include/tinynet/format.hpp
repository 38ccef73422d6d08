#pragma once
// The ZQN1 weights file: parsing a whole file held in memory, and looking
// tensors up by name and exact shape.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tinynet::format {

using Shape = std::vector<std::uint64_t>;

struct Tensor {
  Shape dims;               // 0 to 4 sizes
  std::vector<float> data;  // product of dims elements (1 for a scalar)
  std::uint64_t hash = 0;   // FNV-1a of the name, as stored
};

struct Error {
  enum class Kind { Truncated, BadMagic, BadVersion, BadEntry, Missing, Shape };
  Kind kind = Kind::Truncated;
  std::uint32_t version = 0;  // BadVersion
  std::size_t index = 0;      // BadEntry: the table record, from 0
  std::string name;           // Missing, Shape
  format::Shape want;         // Shape
  format::Shape got;          // Shape

  static Error of(Kind kind) {
    Error error;
    error.kind = kind;
    return error;
  }
  static Error bad_version(std::uint32_t version) {
    Error error = of(Kind::BadVersion);
    error.version = version;
    return error;
  }
  static Error bad_entry(std::size_t index) {
    Error error = of(Kind::BadEntry);
    error.index = index;
    return error;
  }
  static Error missing(std::string name) {
    Error error = of(Kind::Missing);
    error.name = std::move(name);
    return error;
  }
  static Error shape(std::string name, format::Shape want, format::Shape got) {
    Error error = of(Kind::Shape);
    error.name = std::move(name);
    error.want = std::move(want);
    error.got = std::move(got);
    return error;
  }
  bool operator==(const Error&) const = default;
};

// Missing("stem.b"), Shape { name: "stem.w", want: [3, 3, 3, 32], got: [3, 3, 3, 16] }, Truncated, ...
std::string to_string(const Error& error);
inline std::ostream& operator<<(std::ostream& out, const Error& error) { return out << to_string(error); }

// 64-bit FNV-1a over the name's bytes.
constexpr std::uint64_t name_hash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char byte : name) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Exact IEEE 754 widening; NaN payloads are kept.
float widen_half(std::uint16_t half);

class Weights {
 public:
  // Validates every table record before converting; the bytes may start at
  // any address.
  static std::expected<Weights, Error> parse(std::span<const std::byte> bytes);

  // A copy of the first tensor whose hash is the name's, when its dims are
  // exactly `shape`.
  std::expected<std::vector<float>, Error> get(std::string_view name, std::span<const std::uint64_t> shape) const;

  const std::vector<Tensor>& tensors() const { return tensors_; }

 private:
  std::vector<Tensor> tensors_;
};

}  // namespace tinynet::format
