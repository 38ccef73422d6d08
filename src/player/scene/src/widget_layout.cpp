/*
 * Describes a widget as a small overlay layout document and supplies the gift pictures it refers
 * to. layout_document names the pictures by position, as g0.png, g1.png and so on, and
 * strip_picture turns such a name back into an entry of the strip built by gift_strip. Both must
 * keep the same naming. The property readers give none for values of the wrong type, leaving the
 * default to the caller.
 */
#include "widget_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/files.hpp"
#include "base/numeric.hpp"
#include "player/pictures/decode.hpp"

namespace player::scene {
namespace {

constexpr std::size_t kMostShown = 12;  // chat lines and gift cells

// Six when unset, and held within 1 to kMostShown, so callers may divide by it.
std::size_t count_within(const json::Object& props, std::string_view name) {
  const std::uint64_t n = number_prop(props, name).value_or(6);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(n, 1, kMostShown));
}

json::Value element(std::string id, std::string_view kind, std::array<double, 4> box, const std::string& color,
                    json::Object opts) {
  json::Object e;
  e.set("id", std::move(id));
  e.set("kind", kind);
  e.set("x", box[0]);
  e.set("y", box[1]);
  e.set("w", box[2]);
  e.set("h", box[3]);
  e.set("z", 0);
  e.set("visible", true);
  e.set("font", "ZQ Pro");
  e.set("size", 0.0);
  e.set("color", color);
  e.set("opts", std::move(opts));
  return e;
}

json::Object text_opts(std::string text) {
  json::Object o;
  o.set("text", std::move(text));
  return o;
}

// Pieces of `text` between line ends, empty ones dropped.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    // The last line has no line end; the minimum turns "not found" into the end of the text, and
    // the next start then ends the loop. "a\n\nb" gives "a" and "b".
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Whole numbers from 0 up: 7.9 gives 7 and -3 gives 0. Numbers too large for 64 bits are capped.
std::optional<std::uint64_t> number_prop(const json::Object& props, std::string_view name) {
  const json::Value* v = props.find(name);
  if (!v || !v->is_number()) return std::nullopt;
  double d = 0;
  if (const auto* u = v->if_unsigned()) d = static_cast<double>(*u);
  else if (const auto* s = v->if_signed()) d = static_cast<double>(*s);
  else d = *v->if_float();
  return d <= 0 ? 0 : base::saturate_cast<std::uint64_t>(std::trunc(d));
}

const json::String* text_prop(const json::Object& props, std::string_view name) {
  const json::Value* v = props.find(name);
  return v ? v->if_string() : nullptr;
}

bool valid_colour(std::string_view text) {
  // Accepts "#" and exactly six hex digits. The cast matters because isxdigit is undefined for
  // negative char values.
  return text.size() == 7 && text[0] == '#' &&
         std::ranges::all_of(text.substr(1), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::size_t chat_lines(const json::Object& props) { return count_within(props, "lines"); }

// Gives the newest gifts, oldest of them first. Decoded pictures are cached by gift id, so each
// file is decoded once however often the gift appears.
StripPictures gift_strip(const Feed& tally, const json::Object& props, GiftPictures& cache) {
  const std::size_t n = count_within(props, "count");
  const std::size_t skip = tally.gifts.size() > n ? tally.gifts.size() - n : 0;
  StripPictures strip;
  for (auto gift = tally.gifts.begin() + static_cast<std::ptrdiff_t>(skip); gift != tally.gifts.end(); ++gift) {
    auto cached = cache.find(gift->id);
    if (cached == cache.end()) {
      const std::optional<std::string> bytes = base::read_file(gift->picture);
      std::optional<stage_overlay::draw::Image> decoded;
      if (bytes)
        decoded = pictures::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
      // A failure isn't cached, so a later call reads the file again and can pick up a picture
      // that arrives late.
      if (decoded) cached = cache.emplace(gift->id, std::move(*decoded)).first;
    }
    // A missing picture keeps an empty slot, so positions still match the names in the layout and
    // refresh() can see that a retry is due.
    strip.push_back(cached == cache.end() ? std::nullopt : std::optional(cached->second));
  }
  return strip;
}

std::optional<stage_overlay::draw::Image> strip_picture(const StripPictures& strip, std::string_view link) {
  if (!link.starts_with('g') || !link.ends_with(".png")) return std::nullopt;
  // Cuts the leading "g" and the four characters of ".png". "g12.png" leaves "12", and "g.png"
  // leaves nothing and is refused below.
  std::string_view digits = link.substr(1, link.size() - 5);
  // from_chars doesn't accept a plus sign itself.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // The number must take up the whole text, so "g1x.png" is refused.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (index >= strip.size()) return std::nullopt;
  return strip[index];
}

// Element boxes are fractions of the canvas, whose own size is in pixels. For chat the signature
// is split back into lines; for gifts it is ignored and strip_size counts the cells.
json::Value layout_document(std::string_view kind, const json::Object& props, const std::string& signature,
                            const std::string& color, PixelSize size, std::size_t strip_size) {
  json::Array elements;
  if (kind == "chat") {
    // Rows are sized by the number of lines asked for, not by those present. With 6 asked and 2
    // there, each is a sixth high and the rest stays empty.
    const double n = static_cast<double>(chat_lines(props));
    const std::vector<std::string> lines = lines_of(signature);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      json::Object opts = text_opts(lines[i]);
      opts.set("align", "left");
      elements.push_back(element(fmt::format("c{}", i), "text", {0, static_cast<double>(i) / n, 1, 1 / n}, color,
                                 std::move(opts)));
    }
  } else if (kind == "gifts") {
    const double n = static_cast<double>(count_within(props, "count"));
    // Cells are square unless that many wouldn't fit side by side. At 600x100 with 3 gifts a cell
    // is a sixth of the width, 100 pixels; with 12 it narrows to 50.
    const double cell = std::min(1 / n, static_cast<double>(size.h) / size.w);
    for (std::size_t i = 0; i < strip_size; ++i) {
      json::Object opts;
      opts.set("src", fmt::format("g{}.png", i));
      elements.push_back(
          element(fmt::format("g{}", i), "image", {static_cast<double>(i) * cell, 0, cell, 1}, color, std::move(opts)));
    }
  } else if (kind == "goal" || kind == "likes" || kind == "followers") {
    // Leaves the lower part free for the bar that refresh() paints afterwards.
    elements.push_back(element("t", "text", {0, 0, 1, 0.6}, color, text_opts(signature)));
  } else if (!signature.empty()) {
    // Text and clock fill the whole canvas; an empty text gives a document without elements, which
    // draws as transparent.
    elements.push_back(element("t", "text", {0, 0, 1, 1}, color, text_opts(signature)));
  }
  json::Object canvas;
  canvas.set("w", size.w);
  canvas.set("h", size.h);
  json::Object doc;
  doc.set("v", 1);
  doc.set("canvas", std::move(canvas));
  doc.set("elements", std::move(elements));
  return doc;
}

}  // namespace player::scene
