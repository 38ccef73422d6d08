#pragma once
// The overlay documents the studio and the stage renderer exchange: the stage
// settings document and, inside it, overlay layouts made of positioned
// elements.
//
// Every record keeps the keys it does not know in `extra` and writes them back
// after its own keys, which it writes in the order the studio writes them. Which order `extra` and `opts` keep is the reading
// road's: the studio reads text (json::kTextRoad) or its own value trees in
// document order; the renderer reads trees parsed with json::kSortedTree (or
// text along json::kTreeRoad), whose keys arrive once each in ascending byte
// order, so `opts` and `extra` come out in that order.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/error.hpp"
#include "json/record.hpp"
#include "json/source.hpp"
#include "json/text_source.hpp"
#include "json/value.hpp"
#include "stage_overlay/kind.hpp"

namespace stage_overlay::model {

// Key text to JSON value, in the order the reading road keeps.
using Map = json::Object;

enum class BackgroundKind : std::uint8_t { None, Loop, World };
enum class NicknameStyle : std::uint8_t { ThreeD, Flat };

struct Canvas {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  Map extra;
  friend bool operator==(const Canvas&, const Canvas&) = default;
};

struct Element {
  std::string id;
  Kind kind;
  float x = 0;  // top-left corner and size, as fractions of the canvas
  float y = 0;
  float w = 0;
  float h = 0;
  std::int32_t z = 0;  // drawing order
  bool visible = false;
  std::string font;
  float size = 0;
  std::string color;  // "#rrggbb"
  Map opts;           // options read by the element's painter
  Map extra;
  friend bool operator==(const Element&, const Element&) = default;
};

struct OverlayLayout {
  std::uint32_t v = 0;
  Canvas canvas;
  std::vector<Element> elements;
  Map extra;  // "theme" and "tint" live here
  friend bool operator==(const OverlayLayout&, const OverlayLayout&) = default;
};

struct Background {
  BackgroundKind kind = BackgroundKind::None;
  std::string id;  // the loop or world; empty with None
  Map extra;
  friend bool operator==(const Background&, const Background&) = default;
};

struct Nickname {
  bool show = false;
  std::string text;
  NicknameStyle style = NicknameStyle::ThreeD;
  bool glitch = false;
  Map extra;  // the renderer's "shield" and "size" live here
  friend bool operator==(const Nickname&, const Nickname&) = default;
};

// The stage display.
struct Monitor {
  std::optional<std::string> display;  // display identifier; none for "any"
  bool fullscreen = false;
  Background background;
  bool mirror = false;
  Nickname nickname;
  bool battle = false;
  OverlayLayout layout;
  Map extra;  // the renderer's "battleStyle" and "nicknameInBattle" live here
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The overlay drawn on the camera output.
struct Camera {
  bool enabled = false;
  OverlayLayout layout;
  Map extra;
  friend bool operator==(const Camera&, const Camera&) = default;
};

struct StageSettings {
  std::uint32_t v = 0;
  Monitor monitor;
  Camera camera;
  Map extra;
  friend bool operator==(const StageSettings&, const StageSettings&) = default;
};

// The embedded default stage settings document, "stage-default.json".
std::string_view default_document();
// The default document read by the studio's text road.
StageSettings default_settings();

// Reads a whole stage settings document from text (the studio's road: document
// order, errors with line and column). Layouts, cameras, canvases and elements
// held as value trees read with json::read<T>(value).
std::expected<StageSettings, json::Error> read_settings(std::string_view text);

// An element as compact JSON text: its twelve keys, then `extra`. Equal
// elements give equal text, so the text serves as a cache key.
std::string element_text(const Element& element);
// A layout as a value tree: "v", "canvas", "elements", then `extra`.
json::Value layout_value(const OverlayLayout& layout);

// Reads a `Kind`: one of the nine names, also as {"name": null}, or any other
// string as `Other`. A value tree also accepts the integers 0 to 8 (the
// position of the name); JSON text does not.
struct KindCodec {
  static constexpr std::string_view kNoMatch = "data did not match any variant of untagged enum Kind";

  template <typename Source>
  bool read(Source& s, Kind& out) const {
    switch (s.peek()) {
      case json::Peek::Bad: return false;
      case json::Peek::String: {
        std::string_view name;
        if (!s.take_string(name)) return false;
        out = Kind::from_name(name);
        return true;
      }
      case json::Peek::Object: {
        json::Value value;
        if (!s.capture(value)) return false;
        if (auto kind = named_unit(*value.if_object())) {
          out = *kind;
          return true;
        }
        break;
      }
      case json::Peek::Number: {
        json::Number n;
        if (!s.take_number(n)) return false;
        if constexpr (!std::is_same_v<Source, json::TextSource>) {
          if (n.kind == json::Kind::Unsigned && n.u < Kind::kNames.size()) {
            out = Kind(static_cast<Kind::Id>(n.u));
            return true;
          }
        }
        break;
      }
      default:
        if (!s.skip()) return false;
        break;
    }
    return s.fail(kNoMatch);
  }

  json::Value to_value(const Kind& kind) const { return json::Value(kind.name()); }

 private:
  // {"score": null} and the like.
  static std::optional<Kind> named_unit(const json::Object& object);
};

}  // namespace stage_overlay::model

template <>
inline constexpr auto json::shape<stage_overlay::model::BackgroundKind> =
    json::enumeration<stage_overlay::model::BackgroundKind>("none", "loop", "world");

template <>
inline constexpr auto json::shape<stage_overlay::model::NicknameStyle> =
    json::enumeration<stage_overlay::model::NicknameStyle>("3d", "flat");

template <>
inline constexpr auto json::shape<stage_overlay::model::Canvas> = [] {
  using stage_overlay::model::Canvas;
  return json::record("Canvas", json::field("w", &Canvas::w).required(), json::field("h", &Canvas::h).required())
      .collect_unknown(&Canvas::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Element> = [] {
  using stage_overlay::model::Element;
  return json::record("Element", json::field("id", &Element::id).required(),
                      json::field("kind", &Element::kind, stage_overlay::model::KindCodec{}).required(),
                      json::field("x", &Element::x).required(), json::field("y", &Element::y).required(),
                      json::field("w", &Element::w).required(), json::field("h", &Element::h).required(),
                      json::field("z", &Element::z).required(), json::field("visible", &Element::visible).required(),
                      json::field("font", &Element::font).required(), json::field("size", &Element::size).required(),
                      json::field("color", &Element::color).required(), json::field("opts", &Element::opts).required())
      .collect_unknown(&Element::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::OverlayLayout> = [] {
  using stage_overlay::model::OverlayLayout;
  return json::record("OverlayLayout", json::field("v", &OverlayLayout::v).required(),
                      json::field("canvas", &OverlayLayout::canvas).required(),
                      json::field("elements", &OverlayLayout::elements).required())
      .collect_unknown(&OverlayLayout::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Background> = [] {
  using stage_overlay::model::Background;
  return json::record("Background", json::field("kind", &Background::kind).required(),
                      json::field("id", &Background::id).required())
      .collect_unknown(&Background::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Nickname> = [] {
  using stage_overlay::model::Nickname;
  return json::record("Nickname", json::field("show", &Nickname::show).required(),
                      json::field("text", &Nickname::text).required(),
                      json::field("style", &Nickname::style).required(),
                      json::field("glitch", &Nickname::glitch).required())
      .collect_unknown(&Nickname::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Monitor> = [] {
  using stage_overlay::model::Monitor;
  return json::record("Monitor", json::field("display", &Monitor::display),
                      json::field("fullscreen", &Monitor::fullscreen).required(),
                      json::field("background", &Monitor::background).required(),
                      json::field("mirror", &Monitor::mirror).required(),
                      json::field("nickname", &Monitor::nickname).required(),
                      json::field("battle", &Monitor::battle).required(),
                      json::field("layout", &Monitor::layout).required())
      .collect_unknown(&Monitor::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Camera> = [] {
  using stage_overlay::model::Camera;
  return json::record("Camera", json::field("enabled", &Camera::enabled).required(),
                      json::field("layout", &Camera::layout).required())
      .collect_unknown(&Camera::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::StageSettings> = [] {
  using stage_overlay::model::StageSettings;
  return json::record("StageSettings", json::field("v", &StageSettings::v).required(),
                      json::field("monitor", &StageSettings::monitor).required(),
                      json::field("camera", &StageSettings::camera).required())
      .collect_unknown(&StageSettings::extra)
      .objects_only();
}();
