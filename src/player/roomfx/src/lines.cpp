/*
 * Builds a lines layer from its JSON entry. `to` names the wrist that each line runs to, and each
 * row of `from` is a key giving a time and one far end per line, either a point or a wrist. The
 * checks establish what `LinesLayer::ends_at` relies on: at least one key, times that rise
 * strictly, the same number of ends in each key, and no end that changes between point and wrist.
 */
#include <fmt/format.h>

#include "base/debug_quoted.hpp"
#include "json/write.hpp"
#include "player/roomfx/layers.hpp"
#include "read_entry.hpp"

namespace player::roomfx {
namespace {

constexpr std::size_t kMaxKeys = 64;

std::string only_wrists(std::string_view name) {
  return fmt::format("lines end {}: only wrist_l and wrist_r", base::debug_quoted(name));
}

std::optional<std::uint8_t> wrist(std::string_view name) {
  if (name == "wrist_l") return kLeftWrist;
  if (name == "wrist_r") return kRightWrist;
  return std::nullopt;
}

// The JSON value keeps unsigned, signed and floating numbers apart, so 1, -1 and 0.5 may each
// arrive through a different branch.
std::optional<float> value_number(const json::Value& v) {
  if (const auto* u = v.if_unsigned()) return static_cast<float>(*u);
  if (const auto* i = v.if_signed()) return static_cast<float>(*i);
  if (const auto* d = v.if_float()) return static_cast<float>(*d);
  return std::nullopt;
}

// A point [x, y] within -0.5 to 1.5, or a wrist name.
std::expected<End, std::string> end(const json::Value& v) {
  if (const auto* name = v.if_string()) {
    if (const auto w = wrist(*name)) return Wrist{*w};
    return std::unexpected(only_wrists(*name));
  }
  if (const auto* pair = v.if_array(); pair && pair->size() == 2) {
    // A cell that is not a number gives an empty optional, fails `fits` and falls through to the
    // error below, which prints the whole value.
    const auto x = value_number((*pair)[0]), y = value_number((*pair)[1]);
    auto fits = [](const std::optional<float>& c) { return c && within(*c, -0.5f, 1.5f); };
    if (fits(x) && fits(y)) return Point{*x, *y};
  }
  return std::unexpected(fmt::format("bad lines end {}", json::to_text(v)));
}

bool same_kind(const End& a, const End& b) {
  if (a.index() != b.index()) return false;
  // Two points match even when their coordinates differ, since points may move between keys; two
  // wrists match only when they are the same one.
  return std::holds_alternative<Point>(a) || std::get<Wrist>(a) == std::get<Wrist>(b);
}

}  // namespace

std::expected<LinesLayer, std::string> lines_layer(const json::Value& entry) {
  auto record = read_entry<raw::Lines>(entry);
  if (!record) return std::unexpected(std::move(record.error()));
  const raw::Lines& r = *record;
  LinesLayer layer;
  for (const std::string& to : r.to) {
    const auto w = wrist(to);
    if (!w) return std::unexpected(only_wrists(to));
    layer.to.push_back(*w);
  }
  // This limits one layer; `parse` applies the same limit again to the sum over all lines layers.
  if (layer.to.empty() || layer.to.size() > kMaxLines || r.from.empty() || r.from.size() > kMaxKeys)
    return std::unexpected("lines need 1..16 ends and 1..64 keys");

  for (const std::vector<json::Value>& raw_key : r.from) {
    // The time must be an unsigned whole number, so a row that is empty or starts with -5, 0.5 or
    // a name is refused.
    const std::uint64_t* ms = raw_key.empty() ? nullptr : raw_key.front().if_unsigned();
    if (!ms) return std::unexpected("lines key without ms");
    LinesKey key{*ms, {}};
    for (std::size_t i = 1; i < raw_key.size(); ++i) {
      auto e = end(raw_key[i]);
      if (!e) return std::unexpected(std::move(e.error()));
      key.ends.push_back(*e);
    }
    // The count has to be checked before the loop below, which uses one index for both keys. Equal
    // times are refused as well, because easing between them would divide by zero.
    if (key.ends.size() != layer.to.size() || (!layer.keys.empty() && key.ms <= layer.keys.back().ms))
      return std::unexpected("lines keys: one end per `to`, ms rising");
    // Comparing with the first key is enough: if every key matches it, they all match each other.
    if (!layer.keys.empty())
      for (std::size_t i = 0; i < key.ends.size(); ++i)
        if (!same_kind(key.ends[i], layer.keys.front().ends[i]))
          return std::unexpected("lines: a wrist end must be the same in every key");
    layer.keys.push_back(std::move(key));
  }

  auto color = hex(r.color, "lines");
  if (!color) return std::unexpected(std::move(color.error()));
  // A written colour is made fully opaque; without one, the layer's default colour stays.
  if (*color) layer.color = {(**color)[0], (**color)[1], (**color)[2], 1};
  layer.width = r.width.value_or(0.004f);
  layer.glow = r.glow.value_or(0.012f);
  if (!within(layer.width, 0, 0.05f) || !within(layer.glow, 0, 0.2f))
    return std::unexpected("lines width or glow out of range");
  return layer;
}

}  // namespace player::roomfx
