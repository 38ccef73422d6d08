/*
 * Pairs plain structs, enums and variants with compile-time json::shape specializations that tell
 * the json library how to read and write them. Members supply the defaults and the defaulted
 * comparisons, so a test can check a whole record at once; the shapes name the keys and set the
 * rules for missing, unknown and null ones. A variant builds on the shapes of its alternatives, so
 * Model and Fog are described before Element. Fog sits in two variants, tagged by "type" in one
 * and by "kind" in the other.
 */
#pragma once
// Record types the engine tests share.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace fixture {

// The order must match the keyword list in the shape, which pairs by position: Smooth is second,
// and so is "smooth".
enum class Ease { Linear, Smooth, Step };

struct Inner {
  float w = 1;
  std::uint32_t look = 0;
  friend bool operator==(const Inner&, const Inner&) = default;
};

// One key of every kind the engine reads.
struct Probe {
  std::string name;
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  // On common platforms std::size_t is the same type as one of the fixed-width integers, so the
  // type alone cannot mark this as an index; the shape passes json::as_index explicitly.
  std::size_t index = 0;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  // 0.5 and 0.25 are exact in binary, so comparing these defaults involves no rounding.
  float f32 = 0.5f;
  double f64 = 0.25;
  bool flag = false;
  std::optional<float> maybe;
  std::vector<std::uint32_t> list;
  // The braces zero the elements; without them a default-initialized Probe would hold
  // indeterminate floats.
  std::array<float, 3> vec{};
  std::map<std::string, float> map;
  Inner inner;
  Ease ease = Ease::Smooth;
  json::Object opts;
  // Compares member by member, floats included, so a record holding a NaN is unequal even to
  // itself.
  friend bool operator==(const Probe&, const Probe&) = default;
};

// Two required keys around a defaulted one.
struct Needy {
  std::string id;
  float x = 0;
  std::string src;
  friend bool operator==(const Needy&, const Needy&) = default;
};

// A key documents must hold and messages may leave out.
struct Backdrop {
  std::string kind;
  std::string id;
  friend bool operator==(const Backdrop&, const Backdrop&) = default;
};

struct Model {
  float size = 1;
  Inner inner;
  // The optional keeps an absent face apart from an empty object. A repeated key counts once: a
  // face with keys b, a, b ends up with two members.
  std::optional<json::Object> face;  // kept whole, read later
  friend bool operator==(const Model&, const Model&) = default;
};
struct Fog {
  float density = 0.1f;
  friend bool operator==(const Fog&, const Fog&) = default;
};
using Element = std::variant<Model, Fog>;

// A tagged entry inside a record, its array form and a list.
struct Square {
  std::uint32_t side = 0;
  friend bool operator==(const Square&, const Square&) = default;
};
using Shape = std::variant<Square, Fog>;
struct Drawing {
  std::string name;
  // A default-constructed variant holds its first alternative, so a Drawing whose "shape" is left
  // out has Square with side 0, although "side" is required once a square is given.
  Shape shape;
  bool on = false;
  std::vector<Shape> more;
  friend bool operator==(const Drawing&, const Drawing&) = default;
};

struct Tint {
  float amount = 0;
  friend bool operator==(const Tint&, const Tint&) = default;
};
using Effect = std::variant<json::Unit, Tint>;  // "none" or {"tint": {...}}

// A studio-style record: unknown keys kept in `extra`, objects only.
struct Widget {
  std::string id;
  std::int32_t z = 0;
  json::Object extra;
  friend bool operator==(const Widget&, const Widget&) = default;
};

// A custom codec: an empty text is written as null.
struct EmptyAsNull {
  // The mapping works only in the writing direction: none and "" both come out as null, so a
  // Settings holding an empty camera need not compare equal after being written and read again.
  template <typename Source>
  bool read(Source& source, std::optional<std::string>& out) const {
    return json::read_next(source, out);
  }
  json::Value to_value(const std::optional<std::string>& text) const {
    // The test for a value must come first, since calling empty() through an empty optional is
    // undefined.
    return text && !text->empty() ? json::Value(*text) : json::Value();
  }
};

// A settings-style record: unknown keys ignored, optional texts written as null
// except `prev`, which is left out when none and also read from "previous".
struct Settings {
  std::optional<std::string> camera;
  bool output = true;
  std::optional<std::string> prev;
  std::vector<Needy> sources;
  Effect effect;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// A record without keys and a keyword set without keywords.
struct Nothing {
  friend bool operator==(const Nothing&, const Nothing&) = default;
};
// A value can still exist, as Never{} is zero in the underlying int, but it has no keyword to be
// written as.
enum class Never {};

}  // namespace fixture

// Specializations must be declared before anything uses the shape of their type. Being inline lets
// several test sources include this header without clashing definitions.
template <>
inline constexpr auto json::shape<fixture::Ease> = json::enumeration<fixture::Ease>("linear", "smooth", "step");

template <>
inline constexpr auto json::shape<fixture::Inner> =
    json::record("Inner", json::field("w", &fixture::Inner::w), json::field("look", &fixture::Inner::look));

template <>
inline constexpr auto json::shape<fixture::Probe> = json::record(
    "Probe", json::field("name", &fixture::Probe::name).required(), json::field("u8", &fixture::Probe::u8),
    json::field("u16", &fixture::Probe::u16), json::field("u32", &fixture::Probe::u32),
    json::field("u64", &fixture::Probe::u64), json::field("index", &fixture::Probe::index, json::as_index),
    json::field("i8", &fixture::Probe::i8), json::field("i16", &fixture::Probe::i16),
    json::field("i32", &fixture::Probe::i32), json::field("i64", &fixture::Probe::i64),
    json::field("f32", &fixture::Probe::f32), json::field("f64", &fixture::Probe::f64),
    json::field("flag", &fixture::Probe::flag), json::field("maybe", &fixture::Probe::maybe),
    json::field("list", &fixture::Probe::list), json::field("vec", &fixture::Probe::vec),
    json::field("map", &fixture::Probe::map), json::field("inner", &fixture::Probe::inner),
    json::field("ease", &fixture::Probe::ease), json::field("opts", &fixture::Probe::opts));

// {"id":"a","src":"b"} reads with x left at 0; dropping either of the other two keys is an error.
template <>
inline constexpr auto json::shape<fixture::Needy> =
    json::record("Needy", json::field("id", &fixture::Needy::id).required(), json::field("x", &fixture::Needy::x),
                 json::field("src", &fixture::Needy::src).required());

template <>
inline constexpr auto json::shape<fixture::Backdrop> =
    json::record("Backdrop", json::field("kind", &fixture::Backdrop::kind).required(),
                 json::field("id", &fixture::Backdrop::id).required_in_text());

template <>
inline constexpr auto json::shape<fixture::Model> =
    json::record("Model", json::field("size", &fixture::Model::size), json::field("inner", &fixture::Model::inner),
                 json::field("face", &fixture::Model::face));
template <>
inline constexpr auto json::shape<fixture::Fog> = json::record("Fog", json::field("density", &fixture::Fog::density));
// Tags pair with the variant's alternatives by position, so reordering either list alone would
// swap the records. {"type":"fog","density":2} gives Fog with density 2, and the tag may also come
// after the members.
template <>
inline constexpr auto json::shape<fixture::Element> =
    json::internally_tagged<fixture::Element>("Element", "type", "model", "fog");

template <>
inline constexpr auto json::shape<fixture::Square> =
    json::record("Square", json::field("side", &fixture::Square::side).required());
template <>
inline constexpr auto json::shape<fixture::Shape> = json::internally_tagged<fixture::Shape>("Shape", "kind", "square", "fog");
template <>
inline constexpr auto json::shape<fixture::Drawing> =
    json::record("Drawing", json::field("name", &fixture::Drawing::name).required(),
                 json::field("shape", &fixture::Drawing::shape), json::field("on", &fixture::Drawing::on),
                 json::field("more", &fixture::Drawing::more));

template <>
inline constexpr auto json::shape<fixture::Tint> = json::record("Tint", json::field("amount", &fixture::Tint::amount));
// The key outside the record picks the alternative, so the record itself carries no tag: Tint with
// amount 0.5 is {"tint":{"amount":0.5}}.
template <>
inline constexpr auto json::shape<fixture::Effect> = json::externally_tagged<fixture::Effect>("none", "tint");

// From {"id":"w","more":{},"z":1} only "more" lands in extra; id and z go to their members.
template <>
inline constexpr auto json::shape<fixture::Widget> =
    json::record("Widget", json::field("id", &fixture::Widget::id).required(), json::field("z", &fixture::Widget::z))
        .collect_unknown(&fixture::Widget::extra)
        .objects_only();

// A mistyped key is dropped without an error: "ouput":false leaves output at true. An empty
// sources list is not written at all, whereas an empty camera still appears as null.
template <>
inline constexpr auto json::shape<fixture::Settings> =
    json::record("Settings", json::field("camera", &fixture::Settings::camera, fixture::EmptyAsNull{}).null_when_none(),
                 json::field("output", &fixture::Settings::output), json::field("prev", &fixture::Settings::prev).also_read_as("previous"),
                 json::field("sources", &fixture::Settings::sources).omit_when([](const auto& s) { return s.empty(); }),
                 json::field("effect", &fixture::Settings::effect))
        .ignore_unknown();

// With no field to deduce it from, the record type has to be given explicitly.
template <>
inline constexpr auto json::shape<fixture::Nothing> = json::record<fixture::Nothing>("Nothing");
template <>
inline constexpr auto json::shape<fixture::Never> = json::enumeration<fixture::Never>();
