#pragma once
// The page's scene commands. Each answers the JSON the page reads, or fails
// with the user message the page shows (sent as a plain JSON string); every
// command that touches the scene file ends by publishing what the file holds.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "scenes/scene.hpp"
#include "shell/command.hpp"

namespace shell {
class App;
}

namespace scenes {

inline constexpr std::uint64_t kMaxMediaBytes = 1'073'741'824;
inline constexpr std::string_view kPickMedia = "Pick a picture, GIF or video.";
inline constexpr std::string_view kMediaTooBig = "That file is too big. Pick one under 1 GB.";
inline constexpr std::string_view kNoRoomForShow = "There is no room for the show scene. Remove a scene and try again.";

using Answer = std::expected<json::Value, std::string>;

// The current list, cleaned (and published).
Answer scenes_load(shell::App& app);
// Saves the list; null. The page reads the cleaned list back with scenes_load.
Answer scenes_save(shell::App& app, SceneList list);
// Stores a picture, GIF or video sent as the raw body with its file name in
// the "x-name" header; the stored file's absolute path.
Answer scenes_media_add(shell::App& app, const shell::Body& body);
// Finds or makes the Show scene: [id, whether the file changed].
Answer scenes_show_look(shell::App& app);

// The extension the name's last dot gives, lower-cased, when it is a
// picture, GIF or video; empty otherwise.
std::string media_extension(std::string_view name);
// Stores `bytes` as "<sha256>.<extension>" in "<data>/scenes/media" unless
// that file is already there; its path, or the user message.
std::expected<std::filesystem::path, std::string> add_media(shell::App& app, std::span<const std::uint8_t> bytes,
                                                            std::string_view extension);

}  // namespace scenes
