#pragma once
// The files the studio's pages are served from: ui/ as the shell embeds it,
// and the modules the build writes from the studio's own records
// (lib/vocabularies.js, see tools/ui_vocabularies.cpp).
#include <optional>
#include <span>
#include <string_view>

#include "shell/assets.hpp"

namespace app {

// The files the build wrote, in path order.
std::span<const shell::EmbeddedFile> generated_ui();

// The page file at `path`: a written one, else the one of ui/.
std::optional<shell::EmbeddedFile> page_file(std::string_view path);

}  // namespace app
