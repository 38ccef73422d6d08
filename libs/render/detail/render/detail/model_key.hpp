#pragma once
// Model keys: one text per model element that names its file and how it is
// prepared (face budget, pieces, motion clips with their file stamps), so
// that a changed motion file gives a new key. Also the face gear piece list
// of a face look, resolved against its manifest's folder.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/gear.hpp"
#include "core/model.hpp"
#include "render/detail/gear/pieces.hpp"

namespace render {

// "{size}-{mtime in ns}" of the file (links followed), or "missing".
std::string file_stamp_text(const std::filesystem::path& path);

// `dir` joined with `relative`, as text (invalid UTF-8 replaced).
std::string join_text(const std::filesystem::path& dir, std::string_view relative);

// The text with doubled and trailing separators and "." components removed,
// so that two texts naming the same path component by component compare equal.
std::string path_form(std::string_view text);

// The model key of a model element. Reads file metadata only for motion.
std::string model_key(const std::filesystem::path& dir, const core::scene::Model& element);

// Whether every file a model element names (its model, motion, motion
// skeleton, blend source and move clips) is confined to `dir`; otherwise
// "{name}: {reason}" for the first that is not.
std::expected<void, std::string> model_files_inside(const std::filesystem::path& dir,
                                                    const core::scene::Model& element);

// The selected pieces of a face look's gear, their files joined to the
// folder of the gear.json. A gear.json outside `dir` is refused unread.
std::expected<std::vector<gear::ManifestPiece>, std::string> read_face_gear(
    const std::filesystem::path& dir, const core::gear::Gear& gear);

}  // namespace render
