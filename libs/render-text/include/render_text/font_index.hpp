#pragma once
// The process-wide index of font faces the 3-D text can use: the compiled-in
// Inter plus the faces found in the font folders, and the rule that picks a
// face for a family and weight.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace render_text::font {

struct WeightAxis {
  float min = 0;
  float def = 0;
  float max = 0;
  bool operator==(const WeightAxis&) const = default;
};

struct FaceInfo {
  std::string family;
  std::optional<std::filesystem::path> path;  // none for the compiled-in face
  std::optional<WeightAxis> weight_axis;
  std::uint32_t face = 0;
  std::uint16_t weight = 400;
  bool italic = false;
  bool own = false;
  bool operator==(const FaceInfo&) const = default;
};

using FontIndex = std::vector<FaceInfo>;

struct FontChoice {
  FaceInfo face;
  std::optional<float> wght;  // present exactly when the face has a weight axis
};

struct FontFolder {
  std::filesystem::path path;
  bool own = false;
};

// Reads one environment variable; none when unset or not valid UTF-8.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
EnvLookup process_environment();

// The twelve font folders in search order; `exe_dir` is the running program's
// folder when it is known.
std::vector<FontFolder> font_folders(const EnvLookup& env, const std::optional<std::filesystem::path>& exe_dir);

// Walks the folders and indexes their faces after the compiled-in face.
FontIndex index_fonts(std::span<const FontFolder> folders);

// The index of this process, built by the first caller from the real
// environment; concurrent callers wait for it.
const FontIndex& build_font_index();

// The compiled-in Inter: its bytes and its index entry.
std::span<const unsigned char> compiled_in_inter();
FaceInfo compiled_in_face();

FontChoice pick_font(const FontIndex& index, std::string_view family, std::uint16_t weight);

using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;
// A fresh copy of the compiled-in bytes, or the whole file; none when unreadable.
FontBytes load_font_bytes(const FaceInfo& face);

inline constexpr std::uint64_t kMaxFontRange = 1 << 20;
// `length` bytes at `offset` of the open file, or none: over 1 MiB, a failed
// or short read.
std::optional<std::vector<unsigned char>> read_font_range(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace render_text::font
