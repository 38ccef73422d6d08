/*
 * Reads points from JSON text, either a bare array or an object that holds one under "points".
 * read_points parses the text, finds the list and lets its first element decide between nested
 * points and a flat run of coordinates. One bad element rejects the whole list with a message.
 */
#include <fmt/format.h>

#include "json/parse.hpp"
#include "render/detail/intro/morph.hpp"
#include "render/detail/json_number.hpp"

namespace render::intro::morph {
namespace {

using Failure = std::unexpected<std::string>;

// Every number is read as a 64-bit float and rounded to the nearest 32-bit one.
std::optional<float> coordinate(const json::Value& v) {
  const auto number = json_number(v);
  if (!number) return std::nullopt;
  return static_cast<float>(*number);
}

std::expected<PointList, std::string> nested_points(const json::Array& list) {
  PointList out;
  out.reserve(list.size());
  for (const json::Value& element : list) {
    const json::Array* entries = element.if_array();
    if (entries == nullptr) return Failure("points: mixed array");
    if (entries->size() < 2) return Failure("points: a point needs two numbers");
    const auto x = coordinate((*entries)[0]);
    const auto y = coordinate((*entries)[1]);
    // A missing third entry means z = 0, so [1, 2] becomes (1, 2, 0); entries after the third are
    // ignored.
    const auto z = entries->size() > 2 ? coordinate((*entries)[2]) : std::optional(0.0f);
    if (!x || !y || !z) return Failure("points: not a number");
    out.push_back({*x, *y, *z});
  }
  return out;
}

// Checks every number before grouping them in threes. One or two left at the end are dropped, so 7
// numbers give 2 points.
std::expected<PointList, std::string> flat_points(const json::Array& list) {
  std::vector<float> numbers;
  numbers.reserve(list.size());
  for (const json::Value& element : list) {
    const auto number = coordinate(element);
    if (!number) return Failure("points: not a number");
    numbers.push_back(*number);
  }
  PointList out;
  out.reserve(numbers.size() / 3);
  for (std::size_t at = 0; at + 3 <= numbers.size(); at += 3) out.push_back({numbers[at], numbers[at + 1], numbers[at + 2]});
  return out;
}

}  // namespace

std::expected<PointList, std::string> read_points(std::string_view text) {
  const auto value = json::parse(text);
  if (!value) return Failure(fmt::format("points: {}", value.error().message));
  // Points into value, which must stay alive while the list is read. An object without "points"
  // stays selected and is refused below as no array.
  const json::Value* list = &*value;
  if (const json::Object* object = value->if_object()) {
    if (const json::Value* points = object->find("points")) list = points;
  }
  const json::Array* array = list->if_array();
  if (array == nullptr) return Failure("points: expected an array");
  // An empty list takes the flat path and gives no points, not an error.
  if (!array->empty() && array->front().is_array()) return nested_points(*array);
  return flat_points(*array);
}

}  // namespace render::intro::morph
