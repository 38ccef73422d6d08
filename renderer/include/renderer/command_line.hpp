#pragma once
// scenewright's command line: which of its four modes to run.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace renderer {

inline constexpr std::string_view kUsage =
    "usage: scenewright [--list-displays | --headless-frame <out.png> <message-lines.json> [seconds] | "
    "--headless-bench <out.png> <message-lines.json> <frames> [seconds]]";

struct WindowMode {
  bool operator==(const WindowMode&) const = default;
};
struct ListDisplays {
  bool operator==(const ListDisplays&) const = default;
};
inline constexpr std::uint32_t kHeadlessWidth = 1920;
inline constexpr std::uint32_t kHeadlessHeight = 1080;

struct Headless {
  std::string out;
  std::string lines;
  std::uint64_t frames = 2;
  float seconds = 8.0f;
  bool bench = false;
  // The command line always draws full HD; a test that checks what a frame
  // holds rather than how it looks at size draws a smaller one.
  std::uint32_t width = kHeadlessWidth;
  std::uint32_t height = kHeadlessHeight;
  bool operator==(const Headless&) const = default;
};
using Mode = std::variant<WindowMode, ListDisplays, Headless>;

// The arguments after the program name; the error is the text to report.
std::expected<Mode, std::string> parse_command_line(const std::vector<std::string>& args);

// "seconds must be a number from 0 up" unless a finite, non-negative f32.
std::expected<float, std::string> parse_seconds(std::string_view text);
// "frames must be a whole number from 1 up" unless a decimal u64 of at least 1.
std::expected<std::uint64_t, std::string> parse_frames(std::string_view text);

}  // namespace renderer
