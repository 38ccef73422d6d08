// The gift show's options, read leniently from the element's "opts".
#include <algorithm>
#include <charconv>
#include <cmath>

#include "stage_overlay/gift_show.hpp"
#include "stage_overlay/options.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";

// A finite JSON number, or decimal text with white space around it.
std::optional<double> number_or_text(const model::Map& opts, std::string_view key) {
  if (const auto n = options::number(opts, key)) return n;
  auto text = options::text(opts, key);
  if (!text) return std::nullopt;
  const std::size_t first = text->find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  // For " 2.5 " first is 1 and the last non-blank is at 3, which leaves three characters.
  const std::string_view trimmed = text->substr(first, text->find_last_not_of(kBlanks) - first + 1);
  double value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // The whole text must be used up, so "2x" is refused. from_chars also reads "inf" and "nan",
  // hence the check for finite values.
  if (error != std::errc{} || end != trimmed.data() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// False only for JSON false or the text "off".
bool on_unless_off(const model::Map& opts, std::string_view key) {
  // An absent option gives an empty optional, which differs from both values and so counts as on.
  return options::flag(opts, key) != false && options::text(opts, key) != "off";
}

// Names must match exactly, including case; an absent or unknown one gives None.
Show show_of(std::optional<std::string_view> name) {
  if (name == "battles") return Show::Battles;
  if (name == "center") return Show::Center;
  if (name == "fireworks") return Show::Fireworks;
  if (name == "drop") return Show::Drop;
  return Show::None;
}

Place place_of(std::optional<std::string_view> name) {
  if (name == "above") return Place::Above;
  if (name == "left") return Place::Left;
  if (name == "right") return Place::Right;
  return Place::Below;
}

}  // namespace

// Missing or unreadable options keep their defaults, and numbers outside their range are pulled to
// its nearest end, so reading has no failure to report.
Opts Opts::read(const model::Element& element) {
  const model::Map& opts = element.opts;
  Opts o;
  o.big = element.kind.id() == model::Kind::BigGift;
  o.show = show_of(options::text(opts, "show"));
  o.depth = options::text(opts, "depth") == "3d";
  o.gifter_photo = on_unless_off(opts, "gifterPhoto");
  o.gifter_name = on_unless_off(opts, "gifterName");
  o.gifter_place = place_of(options::text(opts, "gifterPlace"));
  if (const auto scale = number_or_text(opts, "gifterScale")) o.gifter_scale = static_cast<float>(std::clamp(*scale, 0.5, 3.0));
  // The default depends on big, so it's set after the kind is read and before the option may
  // replace it.
  o.max_on_screen = o.big ? 1 : 3;
  if (const auto most = number_or_text(opts, "maxOnScreen"))
    o.max_on_screen = static_cast<std::uint64_t>(std::clamp(*most, 1.0, 12.0));
  // Rounds down, so 99.7 admits gifts from 99 diamonds, and a negative minimum becomes 0.
  if (const auto least = number_or_text(opts, "minDiamonds")) o.min_diamonds = std::max(std::floor(*least), 0.0);
  return o;
}

}  // namespace stage_overlay::elements::gift_show
