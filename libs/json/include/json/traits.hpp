#pragma once
// Type classification shared by the reading and writing engines.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/record.hpp"

namespace json::detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsStdArray : std::false_type {};
template <typename T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <typename S>
struct ShapeKind {
  static constexpr int value = 0;
};
template <typename T, typename... F>
struct ShapeKind<Record<T, F...>> {
  static constexpr int value = 1;
};
template <typename E, std::size_t N>
struct ShapeKind<Enumeration<E, N>> {
  static constexpr int value = 2;
};
template <typename V, std::size_t N>
struct ShapeKind<InternallyTagged<V, N>> {
  static constexpr int value = 3;
};
template <typename V, std::size_t N>
struct ShapeKind<ExternallyTagged<V, N>> {
  static constexpr int value = 4;
};

template <typename T>
constexpr int shape_kind() {
  if constexpr (Declared<T>) return ShapeKind<std::remove_cvref_t<decltype(shape<T>)>>::value;
  else return 0;
}
template <typename T>
concept RecordType = shape_kind<T>() == 1;
template <typename T>
concept EnumType = shape_kind<T>() == 2;
template <typename T>
concept InternalVariant = shape_kind<T>() == 3;
template <typename T>
concept ExternalVariant = shape_kind<T>() == 4;

template <typename T>
concept UnitType = std::is_same_v<T, Unit> || std::is_same_v<T, std::monostate>;

template <typename I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<I, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<I, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<I, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<I, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<I, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
  else if constexpr (std::is_same_v<I, std::int64_t>) return "i64";
  else if constexpr (std::is_unsigned_v<I>) return sizeof(I) == 8 ? "u64" : "u32";
  else return sizeof(I) == 8 ? "i64" : "i32";
}

template <typename C>
concept CustomCodec = !std::is_same_v<C, Deduced> && !std::is_same_v<C, IntegerName> && !std::is_same_v<C, Flatten>;

}  // namespace json::detail
