/*
 * Gives the JSON reader plain structs to fill and, further down, one `shape` per struct that ties
 * each key to its member and marks the keys that must be present. The outer `Pack` is read in one
 * go; each entry of its `layers` is read later, as the struct that its kind selects. Ranges, words
 * and colours are not checked here: `parse` and the layer builders do that, and they also supply
 * the values for optionals left empty. A new key therefore needs a member, a field in the matching
 * shape and a check in its builder.
 */
#pragma once
// pack.json as written, before its values are checked. Optional keys read
// null as absent; the layers stay JSON until their kind is known.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace player::roomfx::raw {

using Triple = std::array<float, 3>;

// The zeros are only placeholders, since all three keys are required. A written `s` of 0 is
// refused later, when `s` must lie in 0.05 to 4.
struct Cam {
  float x = 0;
  float y = 0;
  float s = 0;
};
// Written as [ms, {"x", "y", "s"}].
struct CamKey {
  std::uint64_t ms = 0;
  Cam cam;
};
// An empty `keys` list is accepted and ends up the same as no camera at all.
struct Camera {
  std::vector<CamKey> keys;
};

// `needs` and `layers` may be missing and then stay empty. Of the words in `needs`, `parse` looks
// only for "mask".
struct Pack {
  std::uint32_t v = 0;
  std::string id;
  std::uint64_t ms = 0;
  std::vector<std::string> needs;
  std::optional<Camera> camera;
  std::vector<json::Value> layers;
};

// `from`, `to` and `fade` are in ms. They stay optional because an absent `to` means the end of
// the pack, which is known only to the code that builds the layer.
struct Grade {
  std::string kind;
  std::optional<std::string> target;
  std::optional<std::string> lut;
  std::optional<Triple> lift, gamma, gain, tint;
  std::optional<float> tint_mix;
  std::optional<std::uint64_t> from, to, fade;
};

// `lift` is a single number here, while the grade's `lift` is a triple.
struct Sprite {
  std::string kind;
  std::string anchor;
  std::string src;
  std::optional<float> size, lift;
};

// Each row of `from` mixes a number with ends that are either a wrist name or an [x, y] pair, so
// its cells stay JSON until `lines_layer` looks at them. For two entries in `to`, a row could be
// [0, "wrist_l", [0.5, 0.2]].
struct Lines {
  std::string kind;
  std::vector<std::string> to;
  std::vector<std::vector<json::Value>> from;  // [ms, end, end, ...]
  std::optional<std::string> color;
  std::optional<float> width, glow;
};

// An absent `hand` becomes the right hand and an absent `size` becomes 2 when the clip layer is
// built.
struct Anchor {
  float x = 0;
  float y = 0;
  std::optional<std::string> hand;
  std::optional<float> size;
};

// `z`, `alpha` and `blend` stay words here; `choice` turns them into enums and can put an unknown
// word into its error.
struct Clip {
  std::string src;
  std::optional<std::string> z, alpha, blend;
  std::optional<Anchor> anchor;
};

// Both keys are optional, so an empty object still counts as an aura, drawn with the default
// colour and width.
struct Aura {
  std::optional<std::string> color;
  std::optional<float> width;
};

// Neither `src` nor `aura` is required by itself, but `fill_layer` refuses an entry that has
// neither.
struct Fill {
  std::string kind;
  std::optional<std::string> src;
  std::optional<float> mix;
  std::optional<Aura> aura;
};

}  // namespace player::roomfx::raw

namespace json {

namespace roomfx_raw = player::roomfx::raw;

template <>
inline constexpr auto shape<roomfx_raw::Cam> = record("Cam", field("x", &roomfx_raw::Cam::x).required(),
                                              field("y", &roomfx_raw::Cam::y).required(),
                                              field("s", &roomfx_raw::Cam::s).required())
                                           .ignore_unknown();
// The fields stand in the order of the written pair, `ms` before `cam`; keep that order.
template <>
inline constexpr auto shape<roomfx_raw::CamKey> =
    record("CamKey", field("ms", &roomfx_raw::CamKey::ms).required(), field("cam", &roomfx_raw::CamKey::cam).required());
template <>
inline constexpr auto shape<roomfx_raw::Camera> =
    record("RawCamera", field("keys", &roomfx_raw::Camera::keys).required()).ignore_unknown();
template <>
inline constexpr auto shape<roomfx_raw::Pack> =
    record("RawPack", field("v", &roomfx_raw::Pack::v).required(), field("id", &roomfx_raw::Pack::id).required(),
           field("ms", &roomfx_raw::Pack::ms).required(), field("needs", &roomfx_raw::Pack::needs),
           field("camera", &roomfx_raw::Pack::camera), field("layers", &roomfx_raw::Pack::layers))
        .ignore_unknown();
template <>
inline constexpr auto shape<roomfx_raw::Grade> =
    record("RawGrade", field("kind", &roomfx_raw::Grade::kind).required(), field("target", &roomfx_raw::Grade::target),
           field("lut", &roomfx_raw::Grade::lut), field("lift", &roomfx_raw::Grade::lift), field("gamma", &roomfx_raw::Grade::gamma),
           field("gain", &roomfx_raw::Grade::gain), field("tint", &roomfx_raw::Grade::tint), field("tint_mix", &roomfx_raw::Grade::tint_mix),
           field("from", &roomfx_raw::Grade::from), field("to", &roomfx_raw::Grade::to), field("fade", &roomfx_raw::Grade::fade));
template <>
inline constexpr auto shape<roomfx_raw::Sprite> =
    record("RawSprite", field("kind", &roomfx_raw::Sprite::kind).required(), field("anchor", &roomfx_raw::Sprite::anchor).required(),
           field("src", &roomfx_raw::Sprite::src).required(), field("size", &roomfx_raw::Sprite::size),
           field("lift", &roomfx_raw::Sprite::lift));
template <>
inline constexpr auto shape<roomfx_raw::Lines> =
    record("RawLines", field("kind", &roomfx_raw::Lines::kind).required(), field("to", &roomfx_raw::Lines::to).required(),
           field("from", &roomfx_raw::Lines::from).required(), field("color", &roomfx_raw::Lines::color),
           field("width", &roomfx_raw::Lines::width), field("glow", &roomfx_raw::Lines::glow));
template <>
inline constexpr auto shape<roomfx_raw::Anchor> =
    record("RawAnchor", field("x", &roomfx_raw::Anchor::x).required(), field("y", &roomfx_raw::Anchor::y).required(),
           field("hand", &roomfx_raw::Anchor::hand), field("size", &roomfx_raw::Anchor::size));
// Unlike the other layer shapes this one has no field for the entry's `kind`; `ignore_unknown`
// lets that key pass.
template <>
inline constexpr auto shape<roomfx_raw::Clip> =
    record("RawClip", field("src", &roomfx_raw::Clip::src).required(), field("z", &roomfx_raw::Clip::z),
           field("alpha", &roomfx_raw::Clip::alpha), field("blend", &roomfx_raw::Clip::blend), field("anchor", &roomfx_raw::Clip::anchor))
        .ignore_unknown();
template <>
inline constexpr auto shape<roomfx_raw::Aura> =
    record("RawAura", field("color", &roomfx_raw::Aura::color), field("width", &roomfx_raw::Aura::width));
template <>
inline constexpr auto shape<roomfx_raw::Fill> =
    record("RawFill", field("kind", &roomfx_raw::Fill::kind).required(), field("src", &roomfx_raw::Fill::src),
           field("mix", &roomfx_raw::Fill::mix), field("aura", &roomfx_raw::Fill::aura));

}  // namespace json
