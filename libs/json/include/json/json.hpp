#pragma once
// JSON for all three programs: value tree, strict parser, writer, and the
// record engine that reads and writes plain structs from one table each.
//
// Declaring types (member initialisers are the defaults):
//
//   enum class BodyState { Solid, Dots, Off };            // stored as positions
//   template <> inline constexpr auto json::shape<BodyState> =
//       json::enumeration<BodyState>("solid", "dots", "off");
//
//   struct Lens { float mm = 50; std::string sensor = "ff"; };
//   template <> inline constexpr auto json::shape<Lens> = json::record(
//       "Lens", json::field("mm", &Lens::mm), json::field("sensor", &Lens::sensor));
//
//   struct Camera {
//     std::string name;                          // required below
//     std::optional<Lens> lens;                  // null or absent: none; a nested record
//     std::vector<BodyState> states;             // a list of enums, read by name
//     std::map<std::string, float> gains;        // a map (a repeated key: last value)
//     std::size_t palette = 0;                   // an index, named "usize" in errors
//     json::Object extra;                        // unknown keys, kept in document order
//   };
//   template <> inline constexpr auto json::shape<Camera> = json::record(
//       "Camera",
//       json::field("name", &Camera::name).required(),   // .required_in_text(): a value tree may leave it out
//       json::field("lens", &Camera::lens),          // .null_when_none() writes null instead of leaving it out
//       json::field("states", &Camera::states),
//       json::field("gains", &Camera::gains).omit_when([](const auto& g) { return g.empty(); }),
//       json::field("palette", &Camera::palette, json::as_index))
//       .collect_unknown(&Camera::extra);            // or .ignore_unknown(); default refuses; .objects_only()
//
//   struct Model { float size = 1; };  struct Fog { float density = 0.1f; };   // each a declared record:
//   template <> inline constexpr auto json::shape<Model> = json::record("Model", json::field("size", &Model::size));
//   template <> inline constexpr auto json::shape<Fog> = json::record("Fog", json::field("density", &Fog::density));
//   using Element = std::variant<Model, Fog>;        // tagged variant: {"type": "fog", "density": 2} or ["fog", 2]
//   template <> inline constexpr auto json::shape<Element> =
//       json::internally_tagged<Element>("Element", "type", "model", "fog");
//   // json::externally_tagged<V>("a", "b") reads "a" (a json::Unit alternative) or {"b": data}.
//
// Choosing the reading road:
//
//   json::read<Camera>(text)                       // text with positions, document order, a repeated key refused
//   json::read<Camera>(text, json::kSceneTextRoad) // the same, values kept whole become sorted trees
//   json::read<Camera>(text, json::kTreeRoad)      // parse into a value tree (ascending byte order, last value wins),
//                                                  // then read it: record errors carry no position
//   json::read<Camera>(tree)                       // an already parsed value tree
//   json::read<Camera>(tree, json::Rules::Buffer)  // buffered element content ("N elements in sequence", unit {})
//   json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Keep})   // order: Document | Ascending;
//                                                  // repeats: Error | LastWins | Keep
//
// Writing: json::write(camera, json::Style::Pretty) gives text; json::to_value(camera) a value tree
// (json::to_value(camera, json::KeyOrder::Ascending) for a sorted one).
// Every failure is a json::Error whose message is the exact text the readers promise.
#include "json/error.hpp"
#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
