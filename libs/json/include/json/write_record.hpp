/*
 * Turns a C++ value into a value tree by recursion, the form of each type picked at compile time,
 * and into text by rendering that tree. to_value is the centre: it converts scalars and containers
 * itself and hands records and variants to the helpers in detail, which call it again for each
 * field or alternative. They need its declaration ahead of them for that. The key order travels
 * down through these calls, so a nested record is built with the same order as the one around it.
 */
#pragma once
// The record engine's writing side: any declared type (and the standard types
// the readers know) to a value tree or to JSON text.
//
// Records write their keys in declaration order, then their `extra` members;
// an empty optional is left out (or written as null with `.null_when_none()`);
// 32-bit floats are written in their shortest 32-bit form; a non-finite float
// becomes null.
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/panic.hpp"
#include "json/record.hpp"
#include "json/traits.hpp"
#include "json/value.hpp"
#include "json/write.hpp"

namespace json {

// `order` is the order of the objects made: declaration order (Document), or
// ascending byte order as the renderer's value trees keep it.
template <typename T>
Value to_value(const T& v, KeyOrder order = KeyOrder::Document);

namespace detail {

// The enumerator's value is its index into the names, so enumerators must count up from 0 in the
// order the names are listed. A negative one becomes a huge index in the cast and panics like one
// past the end.
template <typename T>
std::string_view enum_name(T v) {
  const auto index = static_cast<std::size_t>(v);
  if (index >= shape<T>.names.size()) base::panic("json: enumerator without a name");
  return shape<T>.names[index];
}

template <typename T, std::size_t I>
void write_field(Object& object, const T& v, KeyOrder order) {
  constexpr auto& f = std::get<I>(shape<T>.fields);
  using Codec = std::remove_cvref_t<decltype(f.codec)>;
  const auto& member = v.*(f.member);
  using M = std::remove_cvref_t<decltype(member)>;
  // A flattened record is built as an object of its own first, then its members are copied in
  // among the parent's, at the place where the field is declared.
  if constexpr (std::is_same_v<Codec, Flatten>) {
    static_assert(RecordType<M>, "only a record is flattened");
    const Value nested = to_value(member, order);
    for (const Member& m : *nested.if_object()) object.append(m.key, m.value);
    return;
  }
  // Settled before `omit` and the codec run, so neither is ever handed an empty optional.
  if constexpr (IsOptional<M>::value) {
    if (!member) {
      if (f.writes_null_when_none) object.append(std::string(f.key), Value());
      return;
    }
  }
  if (f.omit(member)) return;
  // A custom codec gets the member itself, an optional still wrapped, and is not told `order`.
  if constexpr (CustomCodec<Codec>) object.append(std::string(f.key), f.codec.to_value(member));
  else object.append(std::string(f.key), to_value(member, order));
}

// The fold over the field indexes runs left to right, which is what puts the keys in declaration
// order.
template <typename T, std::size_t... I>
Value record_to_value(const T& v, KeyOrder order, std::index_sequence<I...>) {
  constexpr auto& r = shape<T>;
  Object object(order);
  (write_field<T, I>(object, v, order), ...);
  if (r.extra != nullptr)
    for (const Member& m : v.*(r.extra)) object.append(m.key, m.value);
  return Value(std::move(object));
}

template <typename V>
Value internal_to_value(const V& v, KeyOrder order) {
  constexpr auto& tagged = shape<V>;
  Object object(order);
  object.append(std::string(tagged.tag), Value(tagged.names[v.index()]));
  Value body = std::visit([&](const auto& alt) { return to_value(alt, order); }, v);
  // The alternative's members go beside the tag, not under a key. A body that is not an object
  // adds nothing and leaves the tag alone.
  if (const Object* fields = body.if_object())
    for (const Member& m : *fields) object.append(m.key, m.value);
  return Value(std::move(object));
}

// An alternative without content becomes its bare name, "a"; one with content becomes an object of
// one member, {"a": content}.
template <typename V>
Value external_to_value(const V& v, KeyOrder order) {
  const std::string_view name = shape<V>.names[v.index()];
  return std::visit(
      [&](const auto& alt) -> Value {
        using A = std::remove_cvref_t<decltype(alt)>;
        if constexpr (UnitType<A>) {
          return Value(name);
        } else {
          Object object(order);
          object.append(std::string(name), to_value(alt, order));
          return Value(std::move(object));
        }
      },
      v);
}

}  // namespace detail

template <typename T>
Value to_value(const T& v, KeyOrder order) {
  using namespace detail;
  // Tested before the integers, since bool is an integral type too and would be caught there.
  if constexpr (std::is_same_v<T, bool>) {
    return Value(v);
  } else if constexpr (std::is_integral_v<T>) {
    return Value(v);
  } else if constexpr (std::is_same_v<T, float>) {
    // Kept as a 32-bit value: widened to double, 0.1f would be written as 0.10000000149011612.
    return Value::single(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    return Value(static_cast<double>(v));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Value(v);
  } else if constexpr (IsOptional<T>::value) {
    // Reached for optionals that are not fields, such as list items: with no key to leave out, an
    // empty one becomes null.
    return v ? to_value(*v, order) : Value();
  } else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
    Array items;
    items.reserve(v.size());
    for (const auto& item : v) items.push_back(to_value(item, order));
    return Value(std::move(items));
  } else if constexpr (IsMap<T>::value) {
    Object object(order);
    for (const auto& [key, item] : v) {
      if constexpr (EnumType<typename T::key_type>)
        object.append(std::string(enum_name(key)), to_value(item, order));
      else
        object.append(std::string(key), to_value(item, order));
    }
    return Value(std::move(object));
  } else if constexpr (std::is_same_v<T, Value> || std::is_same_v<T, Object>) {
    // Copied with the key order it already has; `order` is not applied to it.
    return Value(v);
  } else if constexpr (RecordType<T>) {
    return record_to_value(v, order, std::make_index_sequence<std::remove_cvref_t<decltype(shape<T>)>::kSize>());
  } else if constexpr (EnumType<T>) {
    return Value(enum_name(v));
  } else if constexpr (InternalVariant<T>) {
    return internal_to_value(v, order);
  } else if constexpr (ExternalVariant<T>) {
    return external_to_value(v, order);
  } else {
    static_assert(Declared<T>, "declare json::shape<T> for this type");
    return Value();
  }
}

// JSON text of any declared type.
template <typename T>
std::string write(const T& v, Style style = Style::Compact) {
  return to_text(to_value(v), style);
}

}  // namespace json
