#pragma once
// The shared effect picture that a pulse power shows over the camera: one
// full-frame portrait picture, loaded and premultiplied once per run, and
// blended over the overlay frame at the pulse's opacity on every frame.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "powers/show.hpp"
#include "vcam_core/frame.hpp"

namespace shell {
class App;
}

namespace powers::effect {

inline constexpr std::uint32_t kWidth = vcam_core::kOutputSize.width;
inline constexpr std::uint32_t kHeight = vcam_core::kOutputSize.height;

// kWidth x kHeight pixels, RGBA, premultiplied, rows top to bottom.
using Picture = std::vector<std::uint8_t>;

// Source-over of the picture scaled by `opacity` (clamped to 0..1) onto the
// premultiplied frame, over the pixels both hold; transparent picture pixels
// leave the frame alone. Integer arithmetic only.
void paint(std::span<std::uint8_t> frame, std::span<const std::uint8_t> picture, float opacity);

// The pulse's opacity at `now`: in over 150 ms, beating between 60 % and
// 100 % twice a second, out over the last 400 ms; 0 outside its life.
float pulse_opacity(const board::Pulse& pulse, std::uint64_t now);

// Where the picture is looked for: the folder `STUDIO_SHOW_FX` names when it
// is set; else "show/fx" of the data folder when it holds the picture; else
// "show/fx" of the resource folder; none without one.
std::optional<std::filesystem::path> folder(const char* show_fx, const std::optional<std::filesystem::path>& data_dir,
                                            const std::optional<std::filesystem::path>& resource_dir);
// "rave.png" in `folder`.
std::filesystem::path file_in(const std::filesystem::path& folder);

// Reads and prepares the picture; the reason when it cannot be used.
std::expected<Picture, std::string> read_picture(const std::filesystem::path& file);
// The picture of `folder`, or none with one line in the log.
std::optional<Picture> load(const std::optional<std::filesystem::path>& folder);

// The studio's picture, loaded on the first call; the same answer ever after,
// also when loading failed. An installed studio ships the picture in its
// resource folder; one run from the build tree has none.
const std::optional<Picture>& picture(shell::App& app);

}  // namespace powers::effect
