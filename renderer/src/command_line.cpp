#include "renderer/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace renderer {
namespace {

constexpr std::string_view kBadSeconds = "seconds must be a number from 0 up";
constexpr std::string_view kBadFrames = "frames must be a whole number from 1 up";

std::string_view without_plus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

// Whether a decimal number too far from zero for a float is too small (it
// underflows to zero) rather than too large: its first significant digit
// stands below the units place. Every float out of range is either below
// 1e-45 or above 3e38, so the units place tells them apart.
bool underflows(std::string_view number) {
  const std::size_t e = std::min(number.find_first_of("eE"), number.size());
  const std::string_view mantissa = number.substr(0, e);
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return true;
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  // The place of the first significant digit: 0 for units, 1 for tens, -1 for tenths.
  const auto place = first < point ? static_cast<std::int64_t>(point - first - 1)
                                   : -static_cast<std::int64_t>(first - point);
  if (e == number.size()) return place < 0;
  std::string_view digits = number.substr(e + 1);
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  std::int64_t exponent = 0;
  // An exponent beyond 64 bits outweighs any place a command-line text can reach.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc()) return negative;
  return negative ? exponent > place : exponent < -place;
}

}  // namespace

std::expected<float, std::string> parse_seconds(std::string_view text) {
  text = without_plus(text);
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = !text.empty() && end == text.data() + text.size();
  // A value too small for a float is zero, keeping its sign.
  if (whole && error == std::errc::result_out_of_range && underflows(text)) {
    value = text.starts_with('-') ? -0.0f : 0.0f;
    error = std::errc();
  }
  if (!whole || error != std::errc() || !std::isfinite(value) || value < 0.0f)
    return std::unexpected(std::string(kBadSeconds));
  return value;
}

std::expected<std::uint64_t, std::string> parse_frames(std::string_view text) {
  text = without_plus(text);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign for unsigned types, so only digits pass.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1)
    return std::unexpected(std::string(kBadFrames));
  return value;
}

std::expected<Mode, std::string> parse_command_line(const std::vector<std::string>& args) {
  const auto usage = std::unexpected(std::string(kUsage));
  if (args.empty()) return WindowMode{};
  const std::string& word = args[0];
  if (args.size() == 1) {
    if (word == "--list-displays") return ListDisplays{};
    return usage;
  }
  if (word == "--headless-frame" && (args.size() == 3 || args.size() == 4)) {
    Headless headless{args[1], args[2]};
    if (args.size() == 4) {
      auto seconds = parse_seconds(args[3]);
      if (!seconds) return std::unexpected(seconds.error());
      headless.seconds = *seconds;
    }
    return headless;
  }
  if (word == "--headless-bench" && (args.size() == 4 || args.size() == 5)) {
    Headless headless{args[1], args[2]};
    headless.bench = true;
    // With both values bad, the seconds error is the one reported.
    if (args.size() == 5) {
      auto seconds = parse_seconds(args[4]);
      if (!seconds) return std::unexpected(seconds.error());
      headless.seconds = *seconds;
    }
    auto frames = parse_frames(args[3]);
    if (!frames) return std::unexpected(frames.error());
    headless.frames = *frames;
    return headless;
  }
  return usage;
}

}  // namespace renderer
