#include "command_line.hpp"

#include <charconv>
#include <cmath>

namespace scenewright {
namespace {

constexpr std::string_view kBadSeconds = "seconds must be a number from 0 up";
constexpr std::string_view kBadFrames = "frames must be a whole number from 1 up";

std::string_view without_plus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

std::expected<float, std::string> parse_seconds(std::string_view text) {
  text = without_plus(text);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0.0f)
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

}  // namespace scenewright
