#pragma once
// Attaching to the ring file the outside driver made. The studio never makes
// the folder, the presence marker or the ring file.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "vmic/ring.hpp"

namespace vmic {

// The per-user folder of the ring file: `$XDG_RUNTIME_DIR/zarnell-vmic`, or
// `/tmp/zarnell-vmic-<uid>` when XDG_RUNTIME_DIR is unset or relative. It
// holds `driver`, whose presence says the driver is installed, and
// `vmic.ring`.
std::expected<std::filesystem::path, std::string> folder();

// Attaches to `folder()/vmic.ring`; see `open_in`.
std::optional<Ring> open();

// Attaches to `<dir>/vmic.ring` and writes a fresh header (magic last). Gives
// nothing, silently, unless `dir` is a real folder of this user that nobody
// else may write, `<dir>/driver` exists, and the ring is a regular file of
// this user (never followed through a link, never created). A short ring file
// is extended to the mapped size; a longer one keeps its length.
std::optional<Ring> open_in(const std::filesystem::path& dir);

}  // namespace vmic
